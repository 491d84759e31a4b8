#pragma once
// Reads the publishing options into their plain snapshots. The handler passes a lookup from a
// TagString to the item's text, so this code needs no option table.
#include "publishing/ftp_settings.h"
#include "publishing/local_saver.h"

#include <QLatin1String>
#include <QString>

#include <functional>

namespace vq::publishing {

/// The text of the option item with this TagString (empty when there is none).
using OptionText = std::function<QString(QLatin1String tagString)>;

/// Main thread, at each step.
FtpSettings readFtpSettings(const OptionText &text);
LocalSettings readLocalSettings(const OptionText &text);

} // namespace vq::publishing
