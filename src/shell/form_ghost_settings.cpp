// Both option tables to and from "vq.ini" in the program folder.
#include "forms/TFormGhost.h"
#include "shell/option_settings.h"

void TFormGhost::LoadOptionTables()
{
    const QStringList lines = settingsFile.read(*InspectorOptions, *InspectorImageEffects,
                                                ProgramFolder + QLatin1Char('/') + vq::shell::kSettingsFileName);
    // Logged after both tables are in, so the lines follow the stored log settings.
    for (const QString &line : lines)
        WriteErrorLog(line);
}

void TFormGhost::SaveOptionTables()
{
    settingsFile.write(*InspectorOptions, *InspectorImageEffects,
                       ProgramFolder + QLatin1Char('/') + vq::shell::kSettingsFileName,
                       [this](const QString &line) { WriteErrorLog(line); });
}
