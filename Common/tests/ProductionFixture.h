// A maker with fake components for every stage of a production, and a way to run one to its end.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include <QTemporaryDir>

#include "AppDelegate.h"
#include "DVDMaker.h"
#include "DiscBurn.h"
#include "Error.h"
#include "FakeDVDFacade.h"
#include "FakeMenuRenderer.h"
#include "FakeMovieConverter.h"
#include "MenuTemplateMulti.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "Settings.h"
#include "TestApplication.h"

namespace test {

inline Error errorOf(const QVariantMap& info) {
    return info.value(notifications::kErrorKey).value<Error>();
}

class ProductionTest : public ::testing::Test {
protected:
    void SetUp() override {
        (void)test::application();
        settings = std::make_unique<Settings>(folder.filePath("settings.ini"));
        menuTemplate = std::make_shared<MenuTemplateMulti>(MenuTemplate::kDefaultTemplateFile);
        renderer = std::make_shared<FakeMenuRenderer::Record>();
        facade = std::make_shared<FakeDVDFacade::Record>();
    }

    // Points a maker at the fake renderer and facade and the template.
    void useFakeComponents(DVDMaker& maker) {
        maker.setMenuRendererFactory(FakeMenuRenderer::factory(renderer));
        maker.setFacadeFactory(FakeDVDFacade::factory(facade));
        maker.setMtemplate(menuTemplate);
    }

    // Adds the movies and waits until each is read and has its thumbnail.
    void addMovies(DVDMaker& maker, const QStringList& paths) {
        size_t answers = 0;
        auto token = NotificationCenter::defaultCenter().addObserver(
            notifications::kFinishedThumbnail, &maker, [&](const Notification&) { ++answers; });
        const int first = maker.movieCount();
        for (int i = 0; i < paths.size(); ++i)
            maker.addMovie(QUrl::fromLocalFile(paths[i]), QString("m%1").arg(first + i), first + i);
        EXPECT_TRUE(test::processEventsUntil([&] { return answers == size_t(paths.size()); }, 30000));
    }

    // A maker with fakes for every component and one movie per entry of `facts`, all read.
    std::unique_ptr<DVDMaker> makeMaker(const std::vector<MovieFacts>& facts) {
        fakes.facts = facts;
        auto maker = std::make_unique<DVDMaker>(fakes.factory(), settings.get());
        useFakeComponents(*maker);
        QStringList paths;
        for (size_t i = 0; i < facts.size(); ++i)
            paths << QString("/movies/m%1.mov").arg(i);
        addMovies(*maker, paths);
        return maker;
    }

    // Starts a production and waits for its "FinishedMakeDVD"; `whileRunning` runs on the main
    // thread once it has started, `poll` on every turn of the wait.
    QVariantMap produce(DVDMaker& maker, const std::function<void()>& whileRunning = {},
                        std::shared_ptr<DiscBurn> burn = nullptr, const std::function<void()>& poll = {}) {
        std::optional<QVariantMap> finished;
        auto token = NotificationCenter::defaultCenter().addObserver(
            notifications::kFinishedMakeDVD, &maker, [&](const Notification& n) { finished = n.userInfo; });
        maker.setFullBurn(burn != nullptr);
        maker.startMakeDVD(std::move(burn));
        if (whileRunning) whileRunning();
        EXPECT_TRUE(test::processEventsUntil(
            [&] {
                if (poll) poll();
                return finished.has_value();
            },
            60000));
        return finished.value_or(QVariantMap{});
    }

    std::shared_ptr<FakeMovieConverter> fake(size_t n) const { return fakes.at(n); }
    QString scratch() const { return AppDelegate::scratchPath(); }

    QTemporaryDir folder;
    std::unique_ptr<Settings> settings;
    std::shared_ptr<MenuTemplateMulti> menuTemplate;
    std::shared_ptr<FakeMenuRenderer::Record> renderer;
    std::shared_ptr<FakeDVDFacade::Record> facade;
    FakeConverterFactory fakes;
};

} // namespace test
