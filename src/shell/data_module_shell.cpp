// The tray icon's handlers and the effects action of the data module.
#include "forms/TDataModule1.h"
#include "forms/TFormGhost.h"
#include "platform/desktop/tray_service.h"

void TDataModule1::TrayIconMinimize(QObject *)
{
    if (!FormGhost)
        return;
    FormGhost->Minimized = true;
    const TwwInspectorItem *motion =
        FormGhost->InspectorOptions->FindItemByTagString(QStringLiteral("Enable motion detection"));
    // Motion sensing keeps its frames while minimised.
    if (!(motion && motion->IsOptionOn() && FormGhost->Connected))
        TimerPreview->setEnabled(false);
}

void TDataModule1::TrayIconRestore(QObject *)
{
    if (!FormGhost)
        return;
    FormGhost->Minimized = false;
    if (FormGhost->Connected)
        TimerPreview->setEnabled(true);
}

void TDataModule1::Open1Click(QObject *)
{
    TrayIcon->restore();
    if (FormGhost)
        FormGhost->PreviewBusy = false;
}

void TDataModule1::Close1Click(QObject *)
{
    if (FormGhost)
        FormGhost->requestRealEnd();
}

void TDataModule1::PopupMenuTrayPopup(QObject *)
{
    if (FormGhost)
        FormGhost->PreviewBusy = true;
}

void TDataModule1::PopupMenuTrayClose(QObject *)
{
    // A menu dismissed without a choice would otherwise freeze the live picture; after "Exit" the
    // flag is a stop flag of the shut-down and stays.
    if (FormGhost && !FormGhost->lifeCycle.endBegun())
        FormGhost->PreviewBusy = false;
}

void TDataModule1::ActionEffectsExecute(QObject *)
{
    if (!FormGhost)
        return;
    if (TwwInspectorItem *item =
            FormGhost->InspectorOptions->FindItemByTagString(QStringLiteral("Enable Image Effects")))
        item->SetOptionOn(ActionEffects->isChecked());
    FormGhost->openGroup(*FormGhost->InspectorOptions, QStringLiteral("Image Effects"));
    FormGhost->InspectorOptionsItems10Items16ItemChanged(QStringLiteral("0"));
}
