#pragma once
// The string and number utilities of QZ_Util in one include.

#include "core/base/byte_text.h"
#include "core/base/console_pause.h"
#include "core/base/number_text.h"
#include "core/base/random.h"
#include "core/base/word_text.h"
