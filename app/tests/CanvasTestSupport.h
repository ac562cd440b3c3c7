// The authoring canvas as the canvas tests start it: the bundled "standard" page at 16:9 with
// movie titles shown, a shown 960 x 540 canvas (the page at three quarters), animations off.
#pragma once

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

#include "DVDMovieView.h"
#include "DVDView.h"
#include "MenuTemplateMulti.h"

#include "../../Common/tests/TestApplication.h"

namespace test {

class CanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::application();
        DVDView::setAnimationsEnabled(false);
        menu = std::make_unique<MenuTemplateMulti>(MenuTemplate::kDefaultTemplateFile);
        menu->setRatio(3);
        menu->setShowMovieTitles(true);
        canvas = std::make_unique<DVDView>();
        canvas->resize(960, 540);
        canvas->setTemplate(menu.get());
        // Shown, so that a resize reaches the canvas at once, as it does in a window.
        canvas->show();
    }
    void TearDown() override {
        canvas.reset();
        DVDView::setAnimationsEnabled(true);
    }

    // n tiles titled "m0", "m1", ...: titles tell tiles apart after moves.
    void withTiles(int n) {
        canvas->setCount(n);
        nameTiles();
    }
    void nameTiles() {
        for (int i = 0; i < canvas->movieCount(); ++i)
            canvas->setLoading(i, QString("m%1").arg(i));
    }
    QStringList titles() const {
        QStringList out;
        for (int i = 0; i < canvas->movieCount(); ++i)
            out << canvas->tile(i)->title();
        return out;
    }

    std::unique_ptr<MenuTemplateMulti> menu;
    std::unique_ptr<DVDView> canvas;
};

} // namespace test
