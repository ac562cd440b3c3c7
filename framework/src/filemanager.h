// The framework's only door to the file system: a manager stands for one root folder and turns
// names into file descriptions; a description stands for one file or folder by its full path and
// opens the byte streams on it, which it then owns.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "stream.h"

class JXFileDescImpl;
class JXFileDescListImpl;

// Abstract file-system root. Descriptions are returned as owning pointers; a description taken by
// reference is only used, never kept.
class JXFileManager {
public:
    // Put between the pieces of a joined path, whatever separators the pieces hold.
    static constexpr const char* P_SEP = "/";

    virtual ~JXFileManager() = default;

    // The joined path (root, name).
    virtual std::unique_ptr<JXFileDescImpl> getFile(const char* name) = 0;
    // The joined path (root, dirName, name).
    virtual std::unique_ptr<JXFileDescImpl> getFile(const char* name, const char* dirName) = 0;
    // The name inside a folder: the folder's path joined with name.
    virtual std::unique_ptr<JXFileDescImpl> getFile(const char* name, const JXFileDescImpl& dir) = 0;
    // Every entry of the folder, hidden ones included, in the directory's own order. The filter
    // is accepted and not used.
    virtual std::unique_ptr<JXFileDescListImpl> getFiles(const JXFileDescImpl& dir,
                                                         const char* filter = nullptr) = 0;
    // Creates the last component only (permission bits 0777 less the umask).
    virtual std::unique_ptr<JXFileDescImpl> createDirectory(const char* name) = 0;
    virtual std::unique_ptr<JXFileDescImpl> createDirectory(const char* name, const JXFileDescImpl& dir) = 0;
    // Copies (or with move, renames) a path taken as it stands to the destination.
    virtual void importFile(const char* sourcePath, const JXFileDescImpl& destination, bool move) = 0;
    // A file to a file, or a folder tree into a folder (created when missing). Links inside the
    // tree are copied as links, never followed.
    virtual void copy(const JXFileDescImpl& from, const JXFileDescImpl& to) = 0;
};

// Abstract description of one file or folder.
class JXFileDescImpl {
public:
    // The last component, pointing into the path (valid while the description lives). A
    // separator in the last position is never the split: a/b/ gives b/.
    virtual const char* getName() const = 0;
    virtual const char* getPath() const = 0;
    // The path can be examined (links followed) and is a folder.
    virtual bool isDirectory() const = 0;
    virtual bool isFile() const = 0; // not isDirectory, so also true for a missing path
    virtual bool exists() const = 0;
    // Removes the file, or the folder with everything in it; a link is removed, never entered.
    virtual bool remove() = 0;
    virtual bool removeIfExists() = 0;
    // The streams are made unopened and owned by the description: the caller opens, reads or
    // writes, and closes them, and never deletes them. A stream stays valid until the next open
    // of the same kind or until the description goes; opening again closes the previous one.
    virtual JXByteStream* openRead() = 0;
    virtual JXByteStreamOut* openWrite() = 0;
    virtual JXByteStream* openReadWrite() = 0;
    // Same manager and path, no streams.
    virtual std::unique_ptr<JXFileDescImpl> clone() const = 0;
    // Bytes; 0 when the path can't be examined.
    virtual uint64_t size() const = 0;
    // Deletes the streams without closing them: whoever opened a stream closes it first.
    virtual ~JXFileDescImpl() = default;
};

// The entries of a folder listing; the list owns them (take a clone to keep one longer).
class JXFileDescListImpl {
public:
    virtual ~JXFileDescListImpl() = default;

    std::vector<std::unique_ptr<JXFileDescImpl>> items;
};

// The POSIX file manager.
class JXFileManagerStd : public JXFileManager {
public:
    // One trailing "/" is dropped, so "/" (and null) is the empty root: names then join to
    // themselves, relative to the working folder.
    explicit JXFileManagerStd(const char* root_);

    std::unique_ptr<JXFileDescImpl> getFile(const char* name) override;
    std::unique_ptr<JXFileDescImpl> getFile(const char* name, const char* dirName) override;
    std::unique_ptr<JXFileDescImpl> getFile(const char* name, const JXFileDescImpl& dir) override;
    // Throws JXException "Unable to read directory".
    std::unique_ptr<JXFileDescListImpl> getFiles(const JXFileDescImpl& dir,
                                                 const char* filter = nullptr) override;
    // Throws JXException with the text for the cause (see directoryErrorText).
    std::unique_ptr<JXFileDescImpl> createDirectory(const char* name) override;
    std::unique_ptr<JXFileDescImpl> createDirectory(const char* name, const JXFileDescImpl& dir) override;
    void importFile(const char* sourcePath, const JXFileDescImpl& destination, bool move) override;
    // Throws JXException "Can't copy directory to a file" for a folder onto a file.
    void copy(const JXFileDescImpl& from, const JXFileDescImpl& to) override;

    // Joins root, dir and name with P_SEP. An absolute name stands as it is; an absolute dir
    // leaves out the root. A piece is absolute when it starts with "/" or "\", or has a drive
    // letter (":" second).
    std::string constructName(const char* name, const char* dir) const;
    // Copies one file in 5000-byte blocks, or with move renames it; both paths as they stand.
    // Every failure throws JXException naming the file: opening either file, reading, a short
    // write, closing the target, a failed rename.
    static void copyFile(const char* fromPath, const char* toPath, bool move);
    // The text of a failed createDirectory for an error number.
    static const char* directoryErrorText(int error);

    static bool isAbsolute(const char* piece);
    const std::string& getRoot() const { return root; }

private:
    std::unique_ptr<JXFileDescImpl> describe(const std::string& path);
    std::unique_ptr<JXFileDescImpl> makeDirectory(const std::string& path);
    void copyLink(const char* fromPath, const char* toPath);

    std::string root;
};

// The POSIX file description.
class JXFileDescImplStd : public JXFileDescImpl {
public:
    // The manager is not owned and must outlive the description.
    JXFileDescImplStd(JXFileManager* manager_, const char* path_);
    ~JXFileDescImplStd() override;

    const char* getName() const override;
    const char* getPath() const override { return path.c_str(); }
    bool isDirectory() const override;
    bool isFile() const override { return !isDirectory(); }
    bool exists() const override;
    bool remove() override;
    bool removeIfExists() override;
    JXByteStream* openRead() override;
    JXByteStreamOut* openWrite() override;
    JXByteStream* openReadWrite() override;
    std::unique_ptr<JXFileDescImpl> clone() const override;
    uint64_t size() const override;

private:
    JXByteStream* openInput(bool writable);

    std::string path;
    JXFileManager* manager;
    std::unique_ptr<JXByteStream> input;
    std::unique_ptr<JXByteStreamOut> output;
};
