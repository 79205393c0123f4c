// The ledger's file and the boot identity on Win32.
#pragma once

#include "ledger/ledger_file.h"
