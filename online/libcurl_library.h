// libcurl, loaded when the first request is made.
//
// Linking libcurl into the program would cost every run, online or not, the
// loading of libcurl and the TLS libraries behind it (several milliseconds,
// more than a whole trajectory solve). So the program is not linked against
// it: the first request opens `libcurl.so.4` with dlopen and looks up the few
// functions below. Only the header's types and constants are compiled in.
//
// load_libcurl() loads the library and runs curl_global_init once per
// process; later calls give the same table. When the library or one of its
// functions cannot be found, the error names the missing library and the
// Debian package that provides it; a later call tries again.
#pragma once

#include <curl/curl.h>

#include <string>

#include "base/result.h"

namespace orvane::online {

inline constexpr const char* kLibcurlSoname = "libcurl.so.4";

// The functions of libcurl the online services call.
struct LibcurlFunctions {
  CURL* (*easy_init)() = nullptr;
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
  CURLcode (*easy_perform)(CURL*) = nullptr;
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
  void (*easy_cleanup)(CURL*) = nullptr;
  const char* (*easy_strerror)(CURLcode) = nullptr;
  curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
  void (*slist_free_all)(curl_slist*) = nullptr;
};

// The process's libcurl, loaded on first use.
base::Result<const LibcurlFunctions*> load_libcurl();

// Loads the library of that name without keeping it; for the tests of the
// error text.
base::Result<LibcurlFunctions> load_libcurl_named(const char* soname);

}  // namespace orvane::online
