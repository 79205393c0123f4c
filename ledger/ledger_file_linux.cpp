#include "ledger/ledger_file_linux.h"
