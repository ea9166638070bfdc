// The frame of the boxed reports now lives with the other report pieces.
#pragma once

#include "commands/report_text.h"
