#pragma once
// The string and number utilities of QZ_Util in one include.

#include "base/byte_text.h"
#include "base/console_pause.h"
#include "base/number_text.h"
#include "base/random.h"
#include "base/word_text.h"
