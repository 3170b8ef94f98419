#pragma once
// Argument reading shared by the general command handlers.

#include "interpreter/command_args.h"
#include "commands/general/word_args.h"
