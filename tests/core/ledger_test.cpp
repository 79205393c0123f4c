// Filled in by the ledger's work.
