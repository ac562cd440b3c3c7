// Whole productions with the real components: the converter framework, the motion-menu renderer,
// the DVD framework with mkisofs and libburn's pseudo-drive, judged by real DVD readers.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "DiscJudges.h"
#include "LibburnService.h"
#include "MediaFiles.h"
#include "ProductionFixture.h"
#include "QtPrint.h"

namespace {

using test::errorOf;

class DVDMakerDiscTest : public test::ProductionTest {
protected:
    // Three 3-second movies (the first silent, the second 4:3) and a soundtrack, in a maker with
    // the program's own components.
    std::unique_ptr<DVDMaker> makeProject() {
        const QStringList movies{
            test::makeMedia("disc-silent.avi",
                            {"-f", "lavfi", "-i", "testsrc=size=720x480:rate=30000/1001:duration=3", "-c:v",
                             "mpeg4", "-q:v", "5"}),
            test::makeMedia("disc-narrow.mkv",
                            {"-f", "lavfi", "-i", "testsrc2=size=640x480:rate=30000/1001:duration=3", "-f",
                             "lavfi", "-i", "sine=frequency=440:duration=3", "-c:v", "mpeg4", "-q:v", "5",
                             "-c:a", "mp2", "-shortest"}),
            test::makeMedia("disc-wide.mkv",
                            {"-f", "lavfi", "-i", "smptebars=size=1280x720:rate=30000/1001:duration=3", "-f",
                             "lavfi", "-i", "sine=frequency=660:duration=3", "-c:v", "mpeg4", "-q:v", "5",
                             "-c:a", "ac3", "-shortest"}),
        };
        soundtrack = test::makeMedia("disc-song.wav", {"-f", "lavfi", "-i", "sine=frequency=330:duration=5"});
        auto maker = std::make_unique<DVDMaker>(DVDMaker::ConverterFactory{}, settings.get());
        maker->setMtemplate(menuTemplate);
        maker->project().setMenuAudio(soundtrack);
        addMovies(*maker, movies);
        return maker;
    }

    // lsdvd's titles: "Title: 01, Length: 00:00:03.003 ..." lines, with the aspect of each.
    static QStringList titleLines(const QString& disc) {
        const test::ToolRun listed = test::runTool("lsdvd", {"-v", disc});
        QStringList lines;
        for (const QString& line : QString::fromUtf8(listed.output).split('\n'))
            if (line.startsWith("Title:") || line.contains("Aspect ratio")) lines << line.simplified();
        return lines;
    }

    static void expectThreeWideTitlesOfThreeSeconds(const QString& disc) {
        const QStringList lines = titleLines(disc);
        const QRegularExpression title("^Title: (\\d+), Length: 00:00:(\\d+\\.\\d+)");
        int titles = 0;
        for (const QString& line : lines) {
            const QRegularExpressionMatch match = title.match(line);
            if (!match.hasMatch()) continue;
            ++titles;
            EXPECT_NEAR(match.captured(2).toDouble(), 3.0, 0.6) << line.toStdString();
        }
        EXPECT_EQ(titles, 3) << lines.join("\n").toStdString();
        EXPECT_EQ(lines.filter("Aspect ratio: 16/9").size(), 3) << lines.join("\n").toStdString();
    }

    QString soundtrack;
};

TEST_F(DVDMakerDiscTest, MoviesBecomeAnImageThatPlaysLikeADisc) {
    auto maker = makeProject();
    const QString image = folder.filePath("Holiday.iso");
    maker->setIsoBurnFile(image);
    const QVariantMap info = produce(*maker);
    ASSERT_FALSE(info.contains(notifications::kErrorKey)) << errorOf(info).description().toStdString();
    ASSERT_EQ(info.value(notifications::kIsoKey).toString(), image);
    EXPECT_EQ(info.value(notifications::kIsoBlocksKey).toLongLong(), QFileInfo(image).size() / 2048);

    expectThreeWideTitlesOfThreeSeconds(image);

    const test::ToolRun streams = test::menuStreams(image);
    ASSERT_EQ(streams.exitCode, 0) << streams.output.toStdString();
    EXPECT_TRUE(streams.output.contains("vts 1 menu_audio=1 menu_aspect=3"))
        << "the soundtrack is announced: " << streams.output.toStdString();

    for (int button = 1; button <= 3; ++button) {
        const test::ToolRun played = test::playButton(image, button);
        EXPECT_EQ(played.exitCode, 0) << "button " << button << ": " << played.output.toStdString();
        EXPECT_TRUE(played.output.contains(QByteArray("in title ") + QByteArray::number(button)));
    }
    EXPECT_FALSE(QFile::exists(scratch() + "/DVD"));
    EXPECT_FALSE(QFile::exists(scratch() + "/MENU.VOB"));
}

TEST_F(DVDMakerDiscTest, MoviesBurntToAPseudoDriveReadAsTheSameTitles) {
    auto maker = makeProject();
    const QString disc = folder.filePath("burnt-disc.iso");
    auto burn = std::make_shared<DiscBurn>();
    burn->device = {"stdio:" + disc, "TAVLO", "pseudo", "1.0", std::make_shared<LibburnService>()};
    burn->eject = false;
    const QVariantMap info = produce(*maker, {}, burn);
    ASSERT_FALSE(info.contains(notifications::kErrorKey)) << errorOf(info).description().toStdString();
    EXPECT_FALSE(info.contains(notifications::kIsoKey));
    EXPECT_FALSE(QFile::exists(scratch() + "/tavlo-tmp.iso")) << "the burnt image goes";

    expectThreeWideTitlesOfThreeSeconds(disc);
    EXPECT_EQ(test::playButton(disc, 2).exitCode, 0);
}

// mkisofs failing (here: nowhere to write the image) ends the run with the framework's own error,
// and nothing is reported as a disc.
TEST_F(DVDMakerDiscTest, AFailingImageWriteGivesTheFrameworksError) {
    auto maker = std::make_unique<DVDMaker>(DVDMaker::ConverterFactory{}, settings.get());
    maker->setMtemplate(menuTemplate);
    addMovies(*maker, {test::movieWithAudio(2)});
    maker->setIsoBurnFile(folder.filePath("no-such-folder/Holiday.iso"));
    const QVariantMap info = produce(*maker);

    const Error error = errorOf(info);
    EXPECT_EQ(error.domain, "Domain");
    EXPECT_EQ(error.code, 2);
    EXPECT_FALSE(error.description().isEmpty());
    EXPECT_FALSE(info.contains(notifications::kIsoKey));
    EXPECT_EQ(info.value(notifications::kIsoBlocksKey).toLongLong(), 0);
    EXPECT_FALSE(QFile::exists(scratch() + "/DVD")) << "the DVD folder goes all the same";
}

} // namespace
