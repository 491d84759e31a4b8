#pragma once
// The text and time captions of the live picture: how a caption's text is put together, its
// font size, and drawing it (shadow, then text) into a 24-bit picture.
#include <QString>

#include <optional>

#include "capture/date_time_format.h"
#include "imaging/pixel_store.h"

namespace vq::capture {

/// The parts of one caption. The text caption puts its own text first and the time after it;
/// the time caption puts the time first.
struct CaptionParts {
    bool ownTextOn = false;
    bool timeOn = false;
    bool timeFirst = false;
    QString ownText;  ///< trimmed when it is assembled
    QString timeText;
};

/// The caption's text: the enabled parts, joined by two blanks when both are on. Nothing when
/// both are off (then neither text nor shadow is drawn).
std::optional<QString> assembleCaption(const CaptionParts &parts);

/// Pixel size of a font of `points`, at 96 pixels per inch whatever the screen says, so a caption
/// covers the same pixels on every machine. Points are kept within 1..72 (the editor's range).
int captionPixelSize(int points);

/// The character-set value of a "Charset" editor text; 0 (Western) for any other text.
int charsetForName(const QString &name);

/// The time text of a caption: `now` on the wall clock plus whole hours (kept within -12..12),
/// formatted by the caption's pattern.
QString captionTimeText(const NaiveDateTime &now, int gmtHours, const QString &pattern,
                        const LocaleSettings &locale);

/// How a caption looks and where its text's top-left corner lies, in picture pixels.
struct CaptionStyle {
    QString fontFamily;
    int fontPoints = 8;
    imaging::Colour colour = 0xFFFF00;
    imaging::Colour shadow = imaging::kNoColour; ///< none: no shadow
    int x = 0;
    int y = 0;
};

/// Draws `text` into `picture` with aliased glyphs and no background: the shadow one pixel right
/// and down first (unless none), then the text. Every touched pixel thus takes exactly the text
/// or the shadow colour. Text past the edges is clipped. Needs a QGuiApplication (fonts).
void drawCaption(imaging::PixelStore &picture, const QString &text, const CaptionStyle &style);

} // namespace vq::capture
