#pragma once
// Argument reading shared by the general command handlers.

#include "commands/general/word_args.h"
#include "interpreter/command_args.h"
