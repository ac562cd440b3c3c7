// The menu bar of a project window: File (New, Open…, Save, Save As…, Close, Quit), View (the media
// browser), Help (the user guide, the log file).
#pragma once

class DocumentWindow;
class MyDocumentController;

class MainMenu {
public:
    static constexpr char kUserGuideTitle[] = "Tavlo Pro User Guide";
    static constexpr char kLogFileTitle[] = "Show Log File";
    static constexpr char kMediaBrowserTitle[] = "Media Browser";

    static void install(DocumentWindow& window, MyDocumentController& controller);
};
