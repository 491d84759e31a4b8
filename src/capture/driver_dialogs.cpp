#include "capture/driver_dialogs.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vq::capture {

std::string formatChoiceText(const FormatChoice &choice)
{
    std::string text = fourccText(choice.fourcc) + " " + std::to_string(choice.width) + " x " +
                       std::to_string(choice.height);
    if (choice.usPerFrame > 0) {
        const double fps = 1e6 / choice.usPerFrame;
        char rate[32];
        if (std::fabs(fps - std::round(fps)) < 0.05)
            std::snprintf(rate, sizeof rate, ", %.0f fps", fps);
        else
            std::snprintf(rate, sizeof rate, ", %.1f fps", fps);
        text += rate;
    }
    return text;
}

int currentChoice(const std::vector<FormatChoice> &choices, const Format &current)
{
    for (std::size_t i = 0; i < choices.size(); ++i) {
        const FormatChoice &c = choices[i];
        if (c.fourcc == current.fourcc && c.width == current.width && c.height == current.height)
            return static_cast<int>(i);
    }
    return -1;
}

bool DriverDialogHost::videoFormat(const std::vector<FormatChoice> &choices, const Format &current,
                                   FormatChoice &chosen)
{
    std::vector<std::string> entries;
    entries.reserve(choices.size());
    for (const FormatChoice &choice : choices)
        entries.push_back(formatChoiceText(choice));
    const int picked = runner_->chooseEntry("Video Format", entries, currentChoice(choices, current));
    if (picked < 0 || static_cast<std::size_t>(picked) >= choices.size())
        return false;
    chosen = choices[static_cast<std::size_t>(picked)];
    return true;
}

bool DriverDialogHost::videoSource(const std::vector<Control> &controls,
                                   const std::function<bool(std::uint32_t id, int value)> &apply)
{
    std::vector<int> values;
    for (const Control &c : controls)
        values.push_back(c.value);
    const auto applyOne = [&](std::size_t index, int value) {
        if (index >= controls.size())
            return false;
        const Control &c = controls[index];
        value = std::clamp(value, std::min(c.minimum, c.maximum), std::max(c.minimum, c.maximum));
        if (!apply(c.id, value))
            return false;
        values[index] = value;
        return true;
    };
    if (runner_->editControls("Video Source", controls, applyOne))
        return true;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (values[i] != controls[i].value)
            apply(controls[i].id, controls[i].value);
    }
    return false;
}

bool DriverDialogHost::videoCompression(CompressionSettings &settings)
{
    const std::vector<std::string> codecs = {kCodecMotionJpeg, kCodecUncompressed};
    int codec = settings.codec == RecordingCodec::Uncompressed24 ? 1 : 0;
    int quality = settings.jpegQuality;
    if (!runner_->chooseCompression("Video Compression", codecs, codec, quality))
        return false;
    settings.codec = codec == 1 ? RecordingCodec::Uncompressed24 : RecordingCodec::MotionJpeg;
    settings.jpegQuality = std::clamp(quality, 1, 100);
    return true;
}

namespace {

QDialog *makeDialog(QWidget *parent, const std::string &title, QVBoxLayout *&column)
{
    auto *dialog = new QDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setWindowTitle(QString::fromStdString(title));
    column = new QVBoxLayout(dialog);
    return dialog;
}

void addButtons(QDialog *dialog, QVBoxLayout *column)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
}

// A menu control as a list of its named values.
QComboBox *menuBox(QWidget *parent, const Control &control, std::function<void(int)> apply)
{
    auto *combo = new QComboBox(parent);
    for (const auto &[value, name] : control.menu) {
        combo->addItem(QString::fromStdString(name), value);
        if (value == control.value)
            combo->setCurrentIndex(combo->count() - 1);
    }
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo,
                     [combo, apply = std::move(apply)](int index) { apply(combo->itemData(index).toInt()); });
    return combo;
}

class QtDialogRunner final : public DialogRunner {
public:
    explicit QtDialogRunner(QWidget *parent) : parent_(parent) {}

    int chooseEntry(const std::string &title, const std::vector<std::string> &entries, int current) override
    {
        QVBoxLayout *column = nullptr;
        std::unique_ptr<QDialog> dialog(makeDialog(parent_, title, column));
        auto *list = new QListWidget(dialog.get());
        for (const std::string &entry : entries)
            list->addItem(QString::fromStdString(entry));
        if (current >= 0 && current < list->count())
            list->setCurrentRow(current);
        column->addWidget(list);
        addButtons(dialog.get(), column);
        QObject::connect(list, &QListWidget::itemDoubleClicked, dialog.get(), &QDialog::accept);
        if (dialog->exec() != QDialog::Accepted)
            return -1;
        return list->currentRow();
    }

    bool editControls(const std::string &title, const std::vector<Control> &controls,
                      const std::function<bool(std::size_t, int)> &apply) override
    {
        QVBoxLayout *column = nullptr;
        std::unique_ptr<QDialog> dialog(makeDialog(parent_, title, column));
        auto *form = new QFormLayout;
        if (controls.empty())
            form->addRow(new QLabel(QStringLiteral("This device has no adjustable controls."), dialog.get()));
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const Control &c = controls[i];
            if (!c.menu.empty()) {
                form->addRow(QString::fromStdString(c.name), menuBox(dialog.get(), c, [apply, i](int v) { apply(i, v); }));
                continue;
            }
            auto *slider = new QSlider(Qt::Horizontal, dialog.get());
            slider->setRange(std::min(c.minimum, c.maximum), std::max(c.minimum, c.maximum));
            slider->setSingleStep(std::max(1, c.step));
            slider->setValue(c.value);
            auto *spin = new QSpinBox(dialog.get());
            spin->setRange(slider->minimum(), slider->maximum());
            spin->setValue(c.value);
            QObject::connect(slider, &QSlider::valueChanged, spin, &QSpinBox::setValue);
            QObject::connect(spin, &QSpinBox::valueChanged, slider, &QSlider::setValue);
            QObject::connect(spin, &QSpinBox::valueChanged, dialog.get(), [apply, i](int v) { apply(i, v); });
            auto *row = new QWidget(dialog.get());
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            line->addWidget(slider, 1);
            line->addWidget(spin);
            form->addRow(QString::fromStdString(c.name), row);
        }
        column->addLayout(form);
        addButtons(dialog.get(), column);
        return dialog->exec() == QDialog::Accepted;
    }

    bool chooseCompression(const std::string &title, const std::vector<std::string> &codecs, int &codec,
                           int &quality) override
    {
        QVBoxLayout *column = nullptr;
        std::unique_ptr<QDialog> dialog(makeDialog(parent_, title, column));
        auto *form = new QFormLayout;
        auto *combo = new QComboBox(dialog.get());
        for (const std::string &name : codecs)
            combo->addItem(QString::fromStdString(name));
        combo->setCurrentIndex(codec);
        auto *spin = new QSpinBox(dialog.get());
        spin->setRange(1, 100);
        spin->setValue(std::clamp(quality, 1, 100));
        form->addRow(QStringLiteral("Codec"), combo);
        form->addRow(QStringLiteral("JPEG quality"), spin);
        column->addLayout(form);
        addButtons(dialog.get(), column);
        if (dialog->exec() != QDialog::Accepted)
            return false;
        codec = combo->currentIndex();
        quality = spin->value();
        return true;
    }

private:
    QPointer<QWidget> parent_;
};

} // namespace

std::shared_ptr<DialogRunner> makeQtDialogRunner(QWidget *parent)
{
    return std::make_shared<QtDialogRunner>(parent);
}

} // namespace vq::capture
