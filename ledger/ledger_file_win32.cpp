#include "ledger/ledger_file_win32.h"
