#pragma once
// The real main window on a temporary program folder, with fake desktop, error box, window
// effects and file chooser.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "forms/TDataModule1.h"
#include "forms/TFormGhost.h"
#include "platform/capture/capture_window.h"
#include "platform/capture/synthetic_camera.h"
#include "platform/desktop/desktop_services.h"
#include "platform/desktop/file_chooser.h"
#include "platform/desktop/tray_service.h"
#include "platform/desktop/window_effects.h"
#include "shell/app_paths.h"

class FormFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        vq::shell::AppPaths::setProgramFolderForTesting(folder.path());
        auto fakeTray = std::make_unique<vq::desktop::FakeTrayService>();
        tray = fakeTray.get();
        module = std::make_unique<TDataModule1>(std::move(fakeTray));
        DataModule1 = module.get();
        form = std::make_unique<TFormGhost>(*module, FormServices{&desktop, &errors, &effects, &files});
        FormGhost = form.get();
        form->endLoop = [this] { ++loopEnds; };
    }
    void TearDown() override
    {
        form.reset();
        FormGhost = nullptr;
        module.reset();
        DataModule1 = nullptr;
        vq::shell::AppPaths::setProgramFolderForTesting(QString());
    }
    /// The start-up's driver list finds this one test camera (real time), which the test keeps a
    /// handle on; `audio` stands in for the sound input where given.
    std::shared_ptr<vq::capture::SyntheticCamera> useCamera(vq::capture::SyntheticConfig config = {},
                                                            vq::capture::AudioSourceFactory audio = {})
    {
        auto camera = std::make_shared<vq::capture::SyntheticCamera>(std::move(config));
        form->CaptureSystemFactory = [camera, audio] {
            auto system = std::make_unique<vq::capture::CaptureSystem>();
            if (audio)
                system->setAudioSourceFactory(audio);
            auto clock = std::make_shared<vq::capture::SteadyClock>();
            system->setClock(clock);
            auto backend = std::make_shared<vq::capture::SyntheticBackend>(clock);
            backend->addCamera(camera);
            system->addBackend(backend);
            return system;
        };
        return camera;
    }
    TwwInspectorItem &item(const char *tag) const { return item(QLatin1String(tag)); }
    TwwInspectorItem &item(QLatin1String tag) const
    {
        TwwInspectorItem *found = form->InspectorOptions->FindItemByTagString(tag);
        EXPECT_NE(found, nullptr) << tag.data();
        return *found;
    }
    void set(QLatin1String tag, const QString &text) { item(tag).setEditText(text); }
    void set(QLatin1String tag, const char *text) { set(tag, QString::fromUtf8(text)); }
    void set(const char *tag, const QString &text) { set(QLatin1String(tag), text); }
    /// A program write followed by the item's handler, as an edit in the table does.
    void change(QLatin1String tag, const char *text)
    {
        set(tag, text);
        form->InspectorOptions->callItemChanged(tag);
    }
    /// The generation of the output picture published last; 0 before the first.
    std::uint64_t generation() const
    {
        const auto p = form->OutputPicture.take();
        return p ? p->generation() : 0;
    }
    QString logText() const
    {
        QFile log(QDir(folder.path()).filePath(QStringLiteral("vq.log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    QTemporaryDir folder;
    vq::desktop::FakeDesktopServices desktop;
    vq::desktop::FakeErrorReporter errors;
    vq::desktop::FakeWindowEffects effects;
    vq::desktop::FakeFileChooser files;
    vq::desktop::FakeTrayService *tray = nullptr;
    std::unique_ptr<TDataModule1> module;
    std::unique_ptr<TFormGhost> form;
    /// Ends of the message loop the program asked for.
    int loopEnds = 0;
};
