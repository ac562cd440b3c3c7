// A preview player on fakes: the view with a fake playback layer and menu renderer, title
// previews with files of their own, a project with the bundle's template, and synthesized input.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <memory>

#include "GuiTestApp.h"
#include "NotificationCenter.h"
#include "PreviewFakes.h"
#include "PreviewView.h"
#include "Settings.h"

namespace test {

class PreviewHarness : public ::testing::Test {
protected:
    void SetUp() override {
        ensureGuiApplication();
        settings = std::make_unique<Settings>(dir.filePath("settings.ini"));
        menuFile = writeSomeFile(dir, "PreviewMenu-1.mov");
        makeView();
    }

    void makeView() {
        auto fakeLayer = std::make_unique<FakePlaybackLayer>();
        auto fakeMaker = std::make_unique<FakeMenuPreviewSource>();
        layer = fakeLayer.get();
        pmaker = fakeMaker.get();
        pmaker->name = menuFile;
        view = std::make_unique<PreviewView>(std::move(fakeMaker), std::move(fakeLayer), settings.get(),
                                             &center);
    }

    // n title previews, each with a file of its own, and a project of n movies in that theme.
    void makePreviews(int n, bool ready, const QString& theme = MenuTemplate::kStandardTemplate,
                      const QString& templateFile = MenuTemplate::kDefaultTemplateFile) {
        previews.clear();
        for (int i = 0; i < n; ++i) {
            auto preview = std::make_unique<FakeTitlePreview>();
            preview->file = writeSomeFile(dir, QString("tavlo-preview-%1.mp4").arg(i + 1));
            preview->ready = ready;
            previews.push_back(std::move(preview));
        }
        source = std::make_unique<FakeProjectSource>(n, theme, templateFile);
    }
    FakeTitlePreview& title(int i) { return static_cast<FakeTitlePreview&>(*previews[size_t(i)]); }

    bool waitForStage(int32_t stage) {
        return processEventsUntil([&] { return view->getStage() == stage; }, 5000);
    }

    // The player in its menu with n ready titles.
    void startInMenu(int n, const QString& theme = MenuTemplate::kStandardTemplate) {
        makePreviews(n, true, theme);
        pmaker->finished = true;
        view->startMovie(source.get(), previews);
        ASSERT_TRUE(waitForStage(PreviewView::StageMenu));
        layer->take();
    }

    void key(int code) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &press);
        lastKeyAccepted = press.isAccepted();
    }
    void mouse(QEvent::Type type, QPointF at) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, view->mapToGlobal(at), button, button, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &event);
    }
    // Title i's thumbnail in the view (y-up), and its centre in Qt's coordinates.
    Rect thumbInView(int i) const {
        return moveRect(view->getThumbRects()[size_t(i)], view->getBaseRect(), preview::kMenuRect);
    }
    QPointF thumbCentre(int i) const {
        const Rect t = thumbInView(i);
        return {t.midX(), preview::kViewSize.height - t.midY()};
    }

    QTemporaryDir dir;
    std::unique_ptr<Settings> settings;
    NotificationCenter center;
    QString menuFile;
    FakePlaybackLayer* layer = nullptr;
    FakeMenuPreviewSource* pmaker = nullptr;
    std::unique_ptr<PreviewView> view;
    PreviewView::Previews previews;
    std::unique_ptr<FakeProjectSource> source;
    bool lastKeyAccepted = false;
};

} // namespace test
