// The menu bar of a project window: File (New, Open…, Save, Save As…, Close, Preferences…, Quit),
// View (the media browser), Help (the user guide, the log file, About).
#pragma once

class DocumentWindow;
class MyDocumentController;

class MainMenu {
public:
    static constexpr char kUserGuideTitle[] = "Tavlo Pro User Guide";
    static constexpr char kLogFileTitle[] = "Show Log File";
    static constexpr char kPreferencesTitle[] = "Preferences…";
    static constexpr char kAboutTitle[] = "About Tavlo Pro";

    static void install(DocumentWindow& window, MyDocumentController& controller);
};
