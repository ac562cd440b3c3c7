#include "filemanager.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "jx.h"

namespace {

constexpr const char* kUnableToReadDirectory = "Unable to read directory";
constexpr const char* kCantCopyDirectoryToFile = "Can't copy directory to a file";
constexpr const char* kUnableToOpenSource = "Unable to open file to copy";
constexpr const char* kUnableToOpenTarget = "Unable to open file to copy to";
constexpr const char* kErrorCreatingDirectory = "Error Creating Directory";
constexpr const char* kUnableToMove = "Unable to move file";
constexpr const char* kUnableToReadLink = "Unable to read link";
constexpr const char* kUnableToCreateLink = "Unable to create link";
constexpr const char* kCantCopySpecialFile = "Can't copy special file";

struct DirectoryError {
    int error;
    const char* text;
};

// The texts are fixed: "filename" is not replaced by the name.
constexpr DirectoryError kDirectoryErrors[] = {
    {EACCES,
     "Write permission is denied for the parent directory in which the new directory is to be added."},
    {EEXIST, "A file named filename already exists."},
    {ENOSPC, "The file system doesn't have enough room to create the new directory."},
    {EROFS, "The parent directory of the directory being created is on a read-only file system and cannot be "
            "modified."},
};

constexpr size_t kCopyBlock = 5000;

std::string pieceOf(const char* piece) {
    return piece ? piece : "";
}

// Appends a piece, with P_SEP after what is already there.
void appendPiece(std::string& result, const std::string& piece) {
    if (piece.empty()) return;
    if (!result.empty()) result += JXFileManager::P_SEP;
    result += piece;
}

// A name inside an existing path: the path already holds the root, so it is not joined again.
std::string joinToPath(const char* name, const std::string& path) {
    if (JXFileManagerStd::isAbsolute(name)) return name;
    std::string result = path;
    appendPiece(result, pieceOf(name));
    return result;
}

[[noreturn]] void throwNamed(const char* what, const std::string& path, int error) {
    throw JXException(JXFile64::failureText(what, path, error).c_str());
}

enum class Kind { Missing, Link, Directory, Regular, Special };

// What the path itself is, links not followed.
Kind kindOf(const char* path) {
    struct stat info {};
    if (::lstat(path, &info) != 0) return Kind::Missing;
    if (S_ISLNK(info.st_mode)) return Kind::Link;
    if (S_ISDIR(info.st_mode)) return Kind::Directory;
    if (S_ISREG(info.st_mode)) return Kind::Regular;
    return Kind::Special;
}

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

} // namespace

// --- JXFileManagerStd ---

JXFileManagerStd::JXFileManagerStd(const char* root_) : root(pieceOf(root_)) {
    if (!root.empty() && root.back() == '/') root.pop_back();
}

bool JXFileManagerStd::isAbsolute(const char* piece) {
    if (!piece || !piece[0]) return false;
    return piece[0] == '/' || piece[0] == '\\' || piece[1] == ':';
}

std::string JXFileManagerStd::constructName(const char* name, const char* dir) const {
    if (isAbsolute(name)) return name;
    std::string result;
    if (!isAbsolute(dir)) result = root;
    appendPiece(result, pieceOf(dir));
    appendPiece(result, pieceOf(name));
    return result;
}

std::unique_ptr<JXFileDescImpl> JXFileManagerStd::describe(const std::string& path) {
    return std::make_unique<JXFileDescImplStd>(this, path.c_str());
}

std::unique_ptr<JXFileDescImpl> JXFileManagerStd::getFile(const char* name) {
    return describe(constructName(name, nullptr));
}

std::unique_ptr<JXFileDescImpl> JXFileManagerStd::getFile(const char* name, const char* dirName) {
    return describe(constructName(name, dirName));
}

std::unique_ptr<JXFileDescImpl> JXFileManagerStd::getFile(const char* name, const JXFileDescImpl& dir) {
    return describe(joinToPath(name, dir.getPath()));
}

std::unique_ptr<JXFileDescListImpl> JXFileManagerStd::getFiles(const JXFileDescImpl& dir, const char*) {
    auto list = std::make_unique<JXFileDescListImpl>();
    std::unique_ptr<DIR, DirCloser> folder(::opendir(dir.getPath()));
    if (!folder) throw JXException(kUnableToReadDirectory);
    while (dirent* entry = ::readdir(folder.get())) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        list->items.push_back(describe(joinToPath(entry->d_name, dir.getPath())));
    }
    return list;
}

const char* JXFileManagerStd::directoryErrorText(int error) {
    for (const auto& known : kDirectoryErrors)
        if (known.error == error) return known.text;
    return kErrorCreatingDirectory;
}

std::unique_ptr<JXFileDescImpl> JXFileManagerStd::makeDirectory(const std::string& path) {
    auto description = describe(path);
    if (::mkdir(path.c_str(), 0777) != 0) throw JXException(directoryErrorText(errno));
    return description;
}

std::unique_ptr<JXFileDescImpl> JXFileManagerStd::createDirectory(const char* name) {
    return makeDirectory(constructName(name, nullptr));
}

std::unique_ptr<JXFileDescImpl> JXFileManagerStd::createDirectory(const char* name,
                                                                  const JXFileDescImpl& dir) {
    return makeDirectory(joinToPath(name, dir.getPath()));
}

void JXFileManagerStd::importFile(const char* sourcePath, const JXFileDescImpl& destination, bool move) {
    copyFile(sourcePath, destination.getPath(), move);
}

void JXFileManagerStd::copyFile(const char* fromPath, const char* toPath, bool move) {
    std::string from = pieceOf(fromPath);
    std::string to = pieceOf(toPath);
    if (move) {
        if (std::rename(from.c_str(), to.c_str()) != 0) throwNamed(kUnableToMove, from + " to " + to, errno);
        return;
    }
    FilePtr source(std::fopen(from.c_str(), "rb"));
    if (!source) throw JXException(kUnableToOpenSource);
    FilePtr target(std::fopen(to.c_str(), "wb"));
    if (!target) throw JXException(kUnableToOpenTarget);

    uint8_t block[kCopyBlock];
    for (;;) {
        size_t count = std::fread(block, 1, sizeof(block), source.get());
        if (count == 0) break;
        errno = 0;
        if (std::fwrite(block, 1, count, target.get()) != count)
            throwNamed(JXFile64::kWriteFailed, to, errno);
    }
    if (std::ferror(source.get())) throwNamed(JXFile64::kReadFailed, from, errno);
    errno = 0;
    if (std::fclose(target.release()) != 0) throwNamed(JXFile64::kWriteFailed, to, errno);
}

void JXFileManagerStd::copyLink(const char* fromPath, const char* toPath) {
    std::vector<char> target(PATH_MAX + 1);
    ssize_t length = ::readlink(fromPath, target.data(), target.size() - 1);
    if (length < 0) throwNamed(kUnableToReadLink, fromPath, errno);
    target[static_cast<size_t>(length)] = 0;
    // Like a file copy, the target is replaced; a folder in its place is not.
    Kind existing = kindOf(toPath);
    if (existing == Kind::Link || existing == Kind::Regular) ::unlink(toPath);
    if (::symlink(target.data(), toPath) != 0) throwNamed(kUnableToCreateLink, toPath, errno);
}

void JXFileManagerStd::copy(const JXFileDescImpl& from, const JXFileDescImpl& to) {
    switch (kindOf(from.getPath())) {
    case Kind::Link:
        copyLink(from.getPath(), to.getPath());
        return;
    case Kind::Directory:
        break;
    case Kind::Special: // a pipe or device would block or never end
        throwNamed(kCantCopySpecialFile, from.getPath(), ENOTSUP);
    default:
        copyFile(from.getPath(), to.getPath(), false);
        return;
    }
    if (!to.exists()) makeDirectory(to.getPath());
    if (!to.isDirectory()) throw JXException(kCantCopyDirectoryToFile);
    auto list = getFiles(from);
    for (const auto& entry : list->items) {
        auto target = getFile(entry->getName(), to);
        copy(*entry, *target);
    }
}

// --- JXFileDescImplStd ---

JXFileDescImplStd::JXFileDescImplStd(JXFileManager* manager_, const char* path_)
    : path(pieceOf(path_)), manager(manager_) {}

// The streams' own destructors release a file still open without storing pending bytes.
JXFileDescImplStd::~JXFileDescImplStd() = default;

const char* JXFileDescImplStd::getName() const {
    const char* text = path.c_str();
    for (size_t i = path.size(); i-- > 1;)
        if (text[i - 1] == '/' || text[i - 1] == '\\') return text + i;
    return text;
}

bool JXFileDescImplStd::isDirectory() const {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool JXFileDescImplStd::exists() const {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

uint64_t JXFileDescImplStd::size() const {
    return JXFile64::getFileSize(path.c_str());
}

bool JXFileDescImplStd::remove() {
    // Links not followed: a link inside the tree (or the path itself) is unlinked, so removal
    // never reaches outside the tree and never loops.
    if (kindOf(path.c_str()) == Kind::Directory) {
        auto list = manager->getFiles(*this);
        for (const auto& entry : list->items)
            entry->remove();
        ::rmdir(path.c_str());
    } else {
        ::unlink(path.c_str());
    }
    return true;
}

bool JXFileDescImplStd::removeIfExists() {
    if (!exists()) return false;
    remove();
    return true;
}

JXByteStream* JXFileDescImplStd::openInput(bool writable) {
    if (input) {
        input->close();
        input.reset();
    }
    input = std::make_unique<JXFileStream>(path.c_str(), writable);
    return input.get();
}

JXByteStream* JXFileDescImplStd::openRead() {
    return openInput(false);
}

JXByteStream* JXFileDescImplStd::openReadWrite() {
    return openInput(true);
}

JXByteStreamOut* JXFileDescImplStd::openWrite() {
    if (output) {
        output->close();
        output.reset();
    }
    output = std::make_unique<JXFileStreamOut>(path.c_str());
    return output.get();
}

std::unique_ptr<JXFileDescImpl> JXFileDescImplStd::clone() const {
    return std::make_unique<JXFileDescImplStd>(manager, path.c_str());
}
