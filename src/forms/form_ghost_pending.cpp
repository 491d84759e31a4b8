// Handlers whose subsystems are not wired into the window yet: each does nothing until its own
// file defines it (and its line here goes).
#include "forms/TDataModule1.h"
#include "forms/TFormGhost.h"

void TFormGhost::InspectorOptionsItems1Items11ItemChanged(const QString &) {}
