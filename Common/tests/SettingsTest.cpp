#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>

#include "Settings.h"
#include "TestApplication.h"

TEST(Settings, RegisteredDefaultsStayInMemoryUnderStoredValues) {
    const QString file = test::processFolder() + "/defaults.conf";
    QFile::remove(file);
    {
        Settings settings(file);
        settings.registerDefaults({{"prompt_create_iso", true}, {"dvd_type", 0}});
        EXPECT_TRUE(settings.boolForKey("prompt_create_iso"));
        EXPECT_EQ(settings.integerForKey("dvd_type"), 0);
        EXPECT_FALSE(settings.objectForKey("run-count2").isValid()) << "unregistered keys have no value";

        settings.setBool(false, "prompt_create_iso");
        settings.setInteger(2, "dvd_type");
        EXPECT_FALSE(settings.boolForKey("prompt_create_iso"));
        EXPECT_EQ(settings.integerForKey("dvd_type"), 2);
        settings.removeObjectForKey("dvd_type");
        EXPECT_EQ(settings.integerForKey("dvd_type"), 0) << "the default shows again";
        settings.synchronize();
    }
    // Only what was set is stored; a later run reads it back, typed, without any registration.
    QSettings raw(file, QSettings::IniFormat);
    EXPECT_EQ(raw.allKeys(), QStringList{"prompt_create_iso"});
    Settings later(file);
    EXPECT_FALSE(later.objectForKey("dvd_type").isValid());
    later.registerDefaults({{"prompt_create_iso", true}});
    EXPECT_FALSE(later.boolForKey("prompt_create_iso"));
}
