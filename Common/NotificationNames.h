// The names of the notifications the application posts and the keys of their user info.
#pragma once

namespace notifications {

// From the authoring view (sender: the DVDView).
inline constexpr char kFilesAdded[] = "FilesAdded";
inline constexpr char kFilesMoved[] = "FilesMoved";
inline constexpr char kRemoveMovie[] = "RemoveMovie";
inline constexpr char kTitleChanged[] = "TitleChanged";
// From the option panels and among the views.
inline constexpr char kThemeSelected[] = "ThemeSelected";
inline constexpr char kVolumeChanged[] = "VolumeChanged";
inline constexpr char kCapacityClicked[] = "CapacityClicked";
inline constexpr char kDVDTextFieldClicked[] = "DVDTextFieldClicked";
inline constexpr char kOptionPopupDone[] = "OptionPopupDone";
// From the media browser.
inline constexpr char kBrowserItemDoubleClick[] = "BrowserItemDoubleClick";
inline constexpr char kBrowserPropertyFinished[] = "BrowserPropertyFinished";
// From the preview.
inline constexpr char kHidePreview[] = "hidePreview";
// From the production pipeline, posted on the main thread (sender: the DVDMaker).
inline constexpr char kFinishedMovieRead[] = "FinishedMovieRead";
inline constexpr char kFinishedThumbnail[] = "FinishedThumbnail";
inline constexpr char kFinishedMakeDVD[] = "FinishedMakeDVD";
// From the soundtrack player.
inline constexpr char kPlayFinished[] = "PlayFinished";

// User-info keys.
inline constexpr char kFilesKey[] = "files";
inline constexpr char kIndexKey[] = "index";
inline constexpr char kTitleKey[] = "title";
inline constexpr char kNameKey[] = "name";
inline constexpr char kVolumeKey[] = "volume";
inline constexpr char kErrorKey[] = "error";
inline constexpr char kThumbKey[] = "thumb";
inline constexpr char kCancelledKey[] = "cancelled";
inline constexpr char kIsoKey[] = "iso";
inline constexpr char kIsoBlocksKey[] = "isoBlocks";
inline constexpr char kDvdBlocksKey[] = "dvdBlocks";

} // namespace notifications
