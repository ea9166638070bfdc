/*
 * Opens libcurl with dlopen and fills a table of function pointers with dlsym; when the library or
 * a function is missing, the error names the library. open_library does the common lookup and
 * closes the library again when a function is missing. load_libcurl keeps one table per process
 * behind a mutex and runs curl_global_init before storing it; load_libcurl_named closes the
 * library once the lookup ends, whether it worked or not.
 */
#include "online/libcurl_library.h"

#include <dlfcn.h>

#include <mutex>
#include <optional>

namespace orvane::online {
namespace {

// dlerror can return null, hence the fallback reason.
std::string missing_library_text(const char* soname, const char* detail) {
  return std::string(soname) + " could not be loaded (" + (detail != nullptr ? detail : "unknown reason") +
         "); the online features need libcurl: install Debian's libcurl4 package";
}

// One symbol of the library, cast to the type of the table's field.
template <class Function>
bool look_up(void* library, const char* name, Function& slot) {
  void* symbol = ::dlsym(library, name);
  if (symbol == nullptr) return false;
  slot = reinterpret_cast<Function>(symbol);
  return true;
}

base::Result<LibcurlFunctions> open_library(const char* soname, void*& handle) {
  // RTLD_NOW resolves every symbol at open time, so a broken dependency fails here rather than in
  // the middle of a request; RTLD_LOCAL keeps libcurl's symbols away from other libraries.
  handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return base::Err(missing_library_text(soname, ::dlerror()));
  LibcurlFunctions f;
  struct Symbol {
    const char* name;
    bool found;
  };
  // Every lookup runs while the array is built; the loop below then reports the first missing
  // function in this order.
  const Symbol symbols[] = {
      {"curl_easy_init", look_up(handle, "curl_easy_init", f.easy_init)},
      {"curl_easy_setopt", look_up(handle, "curl_easy_setopt", f.easy_setopt)},
      {"curl_easy_perform", look_up(handle, "curl_easy_perform", f.easy_perform)},
      {"curl_easy_getinfo", look_up(handle, "curl_easy_getinfo", f.easy_getinfo)},
      {"curl_easy_cleanup", look_up(handle, "curl_easy_cleanup", f.easy_cleanup)},
      {"curl_easy_strerror", look_up(handle, "curl_easy_strerror", f.easy_strerror)},
      {"curl_slist_append", look_up(handle, "curl_slist_append", f.slist_append)},
      {"curl_slist_free_all", look_up(handle, "curl_slist_free_all", f.slist_free_all)},
  };
  for (const Symbol& symbol : symbols) {
    if (!symbol.found) {
      const std::string detail = std::string("no function ") + symbol.name;
      ::dlclose(handle);
      handle = nullptr;
      return base::Err(missing_library_text(soname, detail.c_str()));
    }
  }
  return f;
}

}  // namespace

base::Result<LibcurlFunctions> load_libcurl_named(const char* soname) {
  void* handle = nullptr;
  auto functions = open_library(soname, handle);
  if (handle != nullptr) ::dlclose(handle);
  return functions;
}

base::Result<const LibcurlFunctions*> load_libcurl() {
  static std::mutex guard;
  static std::optional<LibcurlFunctions> loaded;
  const std::lock_guard<std::mutex> lock(guard);
  // A stored table means an earlier call succeeded; after a failure nothing is stored, so the next
  // call tries again.
  if (loaded) return &*loaded;
  void* handle = nullptr;
  auto functions = open_library(kLibcurlSoname, handle);
  if (!functions) return base::Err(functions.error());
  using GlobalInit = CURLcode (*)(long);
  GlobalInit global_init = nullptr;
  if (!look_up(handle, "curl_global_init", global_init)) {
    ::dlclose(handle);
    return base::Err(missing_library_text(kLibcurlSoname, "no function curl_global_init"));
  }
  // Once per process, before the first handle; the library stays loaded to
  // the end of the process, as libcurl cannot be unloaded after this.
  if (const CURLcode code = global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
    return base::Err(std::string(kLibcurlSoname) + " could not be initialised: " + functions->easy_strerror(code));
  }
  // Stored only after curl_global_init succeeded, so every caller gets a library that has been
  // initialised.
  loaded = *functions;
  return &*loaded;
}

}  // namespace orvane::online
