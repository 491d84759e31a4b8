// Handlers whose subsystems are not wired into the window yet: each does nothing until its own
// file defines it (and its line here goes).
#include "forms/TDataModule1.h"
#include "forms/TFormGhost.h"

void TFormGhost::InspectorOptionsItems1Items11ItemChanged(const QString &) {}
void TFormGhost::InspectorImageEffectsItems0Items16ItemChanged(const QString &) {}
void TFormGhost::applyAlbumList() {}
void TFormGhost::closeMediaPlayers() {}
void TFormGhost::TrackBarAlbumChange(QObject *) {}
void TFormGhost::fcButtonGroupTitlefcShapeBtnAlbumClick(QObject *) { PageControl1->setCurrentWidget(TabSheetAlbum); }
void TFormGhost::fcButtonGroupTitlefcShapeBtnImageClick(QObject *) { PageControl1->setCurrentWidget(TabSheetImage); }
void TFormGhost::fillArrangeInput(vq::shell::ArrangeInput &) {}
void TFormGhost::applyArrangeResult(const vq::shell::ArrangeResult &) {}
void TFormGhost::storeAlbumLayout() {}
