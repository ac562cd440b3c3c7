#include <gtest/gtest.h>

#include "createURL.h"

namespace {

TEST(CreateURL, FileURLStringsParsedEverythingElseAPath) {
    struct Case {
        const char* location;
        const char* path;
        bool parsed; // taken as a URL string rather than a path
    };
    const Case cases[] = {
        {"file:///a%20b.m4v", "/a b.m4v", true},
        {"file://localhost/a%20b.m4v", "/a b.m4v", true},
        {"file://LOCALHOST/Music/x.mp3", "/Music/x.mp3", true},
        {"file:/one/slash.mov", "/one/slash.mov", true},
        {"/x/file.mov", "/x/file.mov", false},
        {"/a b/c%20d.mov", "/a b/c%20d.mov", false},
        {"file%zz", "file%zz", false},
        {"File:///a.mov", "File:///a.mov", false},     // the test is case-sensitive
        {"file:///a b.mov", "file:///a b.mov", false}, // a blank is no URL character
        {"filesystem/clip.mov", "filesystem/clip.mov", false},
        {"http://example.com/a.mov", "http://example.com/a.mov", false},
        {"/movies/#1?.mov", "/movies/#1?.mov", false},
    };
    for (const Case& c : cases) {
        const QUrl url = createURL(QString::fromUtf8(c.location));
        EXPECT_TRUE(url.isLocalFile()) << c.location;
        EXPECT_EQ(urlPath(url), QString::fromUtf8(c.path)) << c.location;
        if (c.parsed) {
            EXPECT_EQ(url.toLocalFile(), QString::fromUtf8(c.path)) << c.location;
        } else {
            EXPECT_EQ(url, QUrl::fromLocalFile(QString::fromUtf8(c.location))) << c.location;
        }
    }
}

} // namespace
