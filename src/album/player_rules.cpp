#include "album/player_rules.h"

#include <cmath>

namespace vq::album {

ButtonSet changeButtons(ButtonSet s, ButtonChange change, qint64 position, qint64 length)
{
    using B = PlayerButton;
    const auto off = [&s](std::initializer_list<B> bs) {
        for (B b : bs)
            s &= ~bit(b);
    };
    const auto on = [&s](std::initializer_list<B> bs) {
        for (B b : bs)
            s |= bit(b);
    };
    switch (change) {
    case ButtonChange::Playing:
        off({B::Play});
        on({B::Stop, B::Back, B::Step, B::Pause});
        break;
    case ButtonChange::Stopped:
        off({B::Stop, B::Pause, B::Back});
        on({B::Play});
        break;
    case ButtonChange::Paused:
        off({B::Pause});
        on({B::Play, B::Stop});
        break;
    case ButtonChange::AfterStep:
        off({B::Stop, B::Pause});
        on({B::Play});
        if (position == length)
            off({B::Step});
        else
            on({B::Back});
        break;
    case ButtonChange::AfterBack:
        off({B::Stop, B::Pause});
        on({B::Play});
        if (position == 0)
            off({B::Back});
        else
            on({B::Step});
        break;
    }
    return s;
}

VideoRect aviGeometry(int panelWidth, int panelHeight, int videoWidth, int videoHeight)
{
    if (videoWidth <= 0 || videoHeight <= 0)
        return {0, panelHeight, panelWidth, 0};
    const float scale = static_cast<float>(static_cast<double>(panelWidth) / videoWidth);
    const int newHeight = static_cast<int>(std::trunc(static_cast<double>(videoHeight) * static_cast<double>(scale)));
    return {0, panelHeight - newHeight, panelWidth, newHeight};
}

} // namespace vq::album
