// The error history log and the status message of the main window.
#include "forms/TFormGhost.h"
#include "shell/error_log.h"

void TFormGhost::WriteErrorLog(const QString &message)
{
    vq::shell::ErrorLog::forOptions(*InspectorOptions).write(message);
}

void TFormGhost::ShowStatusText(const QString &message) { fcStatusBar1->showText(message); }
