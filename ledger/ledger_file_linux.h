// The ledger's file and the boot identity on Linux.
#pragma once

#include "ledger/ledger_file.h"
