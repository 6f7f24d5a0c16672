#include "platform/registry/Registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/core/Ansi.h"
#include "platform/core/LittleEndian.h"

// Store file format, one line each, text %-escaped inside quotes (see EscapeText):
//   # comment
//   key "Software\Talvenor Dorir Software\Talvenor Brevano\1.0"     a key; the lines below belong to it
//   string "Font 1" "Times New Roman"                                text stored with its terminating zero
//   dword "MaxInPort" 3                                               a 4-byte number, decimal
//   binary "General" 4 0a0b0c0d                                       byte count, then the bytes in hex
//   raw 7 "Other" 2 0a0b                                              any other type or irregular size
// A line that does not read exactly like one of these is skipped, and so are the values after a bad key line.

namespace {

constexpr size_t kMaxKeyNameLength = 255;
constexpr size_t kMaxValueNameLength = 16383;
constexpr size_t kMaxValueSize = 1u << 20;
constexpr size_t kMaxStoreFileSize = 64u << 20;

struct Value {
    std::string name;
    DWORD type { REG_NONE };
    std::vector<BYTE> data;
};

// Children and values are kept by their case-folded names; each remembers the spelling it was created with.
struct Key {
    std::string name;
    std::map<std::string, std::unique_ptr<Key>> children;
    std::map<std::string, Value> values;
};

struct Root {
    explicit Root(const char* file) : fileName(file) {}
    // Drops what is held in memory; the file is read again on next use.
    void Forget()
    {
        tree.reset();
        loaded = false;
        writable = true;
        damagedText.reset();
    }

    const char* fileName;
    std::unique_ptr<Key> tree;
    bool loaded { false };
    bool writable { true };
    // The file as read when some of it could not be understood; kept beside the store before it is rewritten.
    std::optional<std::string> damagedText;
};

// An open key names its key by path, so a key deleted under an open handle is reported, never reached.
struct OpenKey {
    int root { 0 };
    std::vector<std::string> path;
};

struct Store {
    std::mutex lock;
    std::string folder; // empty: the standard place
    Root roots[3] { Root("HKEY_CLASSES_ROOT.txt"), Root("HKEY_CURRENT_USER.txt"), Root("HKEY_LOCAL_MACHINE.txt") };
    std::map<uintptr_t, OpenKey> open;
    uintptr_t nextHandle { 0x100 };
    unsigned tempCounter { 0 };
};

// Never destroyed: settings may still be written while global objects are torn down at exit.
Store& TheStore()
{
    static Store* store = new Store;
    return *store;
}

// Names fold by the Windows-1252 letter pairs, as the editor's text is 1252.
std::string Fold(const std::string& name)
{
    std::string folded = name;
    for (char& c : folded)
        c = AnsiToLower(c);
    return folded;
}

std::string StandardFolder()
{
    std::string base;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !home[0]) {
            const passwd* pw = getpwuid(getuid());
            home = pw ? pw->pw_dir : nullptr;
        }
        base = std::string(home && home[0] ? home : "/tmp") + "/.config";
    }
    return base + "/brevano/registry";
}

std::string RegistryFolderOf(const Store& s)
{
    return s.folder.empty() ? StandardFolder() : s.folder;
}

// ---- text form --------------------------------------------------------------------------------------------------

std::string EscapeText(const BYTE* bytes, size_t n)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(n + 2);
    out += '"';
    for (size_t i = 0; i < n; ++i) {
        BYTE b = bytes[i];
        if (b < 0x20 || b >= 0x7F || b == '"' || b == '%') {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 15];
        } else {
            out += static_cast<char>(b);
        }
    }
    out += '"';
    return out;
}

std::string EscapeText(const std::string& text)
{
    return EscapeText(reinterpret_cast<const BYTE*>(text.data()), text.size());
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string HexBytes(const std::vector<BYTE>& data)
{
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(data.size() * 2);
    for (BYTE b : data) {
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

// Splits one line into tokens: quoted texts (unescaped) and bare words. Fails on an open quote or a bad escape.
bool RegistryTokenize(const std::string& line, std::vector<std::string>& tokens)
{
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        std::string token;
        if (line[i] == '"') {
            ++i;
            for (;;) {
                if (i >= line.size())
                    return false;
                char c = line[i++];
                if (c == '"')
                    break;
                if (c == '%') {
                    int hi = i < line.size() ? HexDigit(line[i]) : -1;
                    int lo = i + 1 < line.size() ? HexDigit(line[i + 1]) : -1;
                    if (hi < 0 || lo < 0)
                        return false;
                    c = static_cast<char>(hi * 16 + lo);
                    i += 2;
                }
                token += c;
            }
            // A quoted text ends its token.
            if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                return false;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                token += line[i++];
        }
        tokens.push_back(std::move(token));
    }
    return true;
}

bool ParseNumber(const std::string& text, uint64_t limit, uint64_t& out)
{
    if (text.empty() || text.size() > 10)
        return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    if (v > limit)
        return false;
    out = v;
    return true;
}

bool ParseHex(const std::string& text, size_t count, std::vector<BYTE>& out)
{
    if (text.size() != count * 2)
        return false;
    out.resize(count);
    for (size_t i = 0; i < count; ++i) {
        int hi = HexDigit(text[2 * i]), lo = HexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out[i] = static_cast<BYTE>(hi * 16 + lo);
    }
    return true;
}

bool SplitPath(const std::string& path, std::vector<std::string>& parts)
{
    parts.clear();
    if (path.empty())
        return true;
    size_t start = 0;
    for (;;) {
        size_t end = path.find('\\', start);
        std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty() || part.size() > kMaxKeyNameLength)
            return false;
        parts.push_back(std::move(part));
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

Key* FindChild(Key* key, const std::string& name)
{
    auto it = key->children.find(Fold(name));
    return it == key->children.end() ? nullptr : it->second.get();
}

Key* AddChild(Key* key, const std::string& name)
{
    auto& slot = key->children[Fold(name)];
    if (!slot) {
        slot = std::make_unique<Key>();
        slot->name = name;
    }
    return slot.get();
}

// Reads one value line (tokens after its keyword). False when the line is not sound.
bool ParseValue(const std::vector<std::string>& t, Value& value)
{
    uint64_t n = 0;
    if (t[0] == "string" && t.size() == 3) {
        value.type = REG_SZ;
        value.data.assign(t[2].begin(), t[2].end());
        value.data.push_back(0);
    } else if (t[0] == "dword" && t.size() == 3) {
        if (!ParseNumber(t[2], 0xFFFFFFFFu, n))
            return false;
        value.type = REG_DWORD;
        value.data.resize(4);
        StoreU32(value.data.data(), static_cast<uint32_t>(n));
    } else if (t[0] == "binary" && (t.size() == 4 || t.size() == 3)) {
        if (!ParseNumber(t[2], kMaxValueSize, n) || !ParseHex(t.size() == 4 ? t[3] : std::string(), n, value.data))
            return false;
        value.type = REG_BINARY;
    } else if (t[0] == "raw" && (t.size() == 5 || t.size() == 4)) {
        uint64_t type = 0;
        if (!ParseNumber(t[1], 0xFFFFFFFFu, type) || !ParseNumber(t[3], kMaxValueSize, n) ||
            !ParseHex(t.size() == 5 ? t[4] : std::string(), n, value.data))
            return false;
        value.type = static_cast<DWORD>(type);
        value.name = t[2];
        return value.name.size() <= kMaxValueNameLength;
    } else {
        return false;
    }
    value.name = t[1];
    return value.name.size() <= kMaxValueNameLength;
}

// Builds a tree from the store text, taking every sound line; answers false when anything was skipped.
bool ParseStore(const std::string& text, Key& root)
{
    bool sound = true;
    Key* current = nullptr;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? text.size() : end + 1;

        size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        std::vector<std::string> tokens;
        if (!RegistryTokenize(line, tokens)) {
            sound = false;
            continue;
        }
        if (tokens[0] == "key") {
            std::vector<std::string> parts;
            current = nullptr;
            if (tokens.size() != 2 || !SplitPath(tokens[1], parts)) {
                sound = false;
                continue;
            }
            current = &root;
            for (const std::string& part : parts)
                current = AddChild(current, part);
            continue;
        }
        Value value;
        if (!current || tokens.size() < 3 || !ParseValue(tokens, value)) {
            sound = false;
            continue;
        }
        current->values[Fold(value.name)] = std::move(value);
    }
    return sound;
}

void WriteValue(std::string& out, const Value& v)
{
    out += "  ";
    bool isText = v.type == REG_SZ && !v.data.empty() && v.data.back() == 0;
    if (isText) {
        out += "string " + EscapeText(v.name) + ' ' + EscapeText(v.data.data(), v.data.size() - 1);
    } else if (v.type == REG_DWORD && v.data.size() == 4) {
        out += "dword " + EscapeText(v.name) + ' ' + std::to_string(LoadU32(v.data.data()));
    } else {
        if (v.type == REG_BINARY)
            out += "binary " + EscapeText(v.name);
        else
            out += "raw " + std::to_string(v.type) + ' ' + EscapeText(v.name);
        out += ' ' + std::to_string(v.data.size());
        if (!v.data.empty())
            out += ' ' + HexBytes(v.data);
    }
    out += '\n';
}

void WriteKey(std::string& out, const Key& key, const std::string& path, bool isRoot)
{
    // Every key is written, even without values, so a created key stays; the root only when it holds values.
    if (!isRoot || !key.values.empty()) {
        out += "key " + EscapeText(path) + '\n';
        for (const auto& [folded, value] : key.values)
            WriteValue(out, value);
    }
    for (const auto& [folded, child] : key.children)
        WriteKey(out, *child, isRoot ? child->name : path + '\\' + child->name, false);
}

std::string FormatStore(const Root& root)
{
    std::string out = "# Brevano settings, ";
    out += std::string(root.fileName, std::strlen(root.fileName) - 4);
    out += ". Text inside quotes is %-escaped (%25 stands for %, %22 for a quote).\n";
    WriteKey(out, *root.tree, std::string(), true);
    return out;
}

// ---- files ------------------------------------------------------------------------------------------------------

bool MakeFolders(const std::string& folder)
{
    for (size_t i = 1; i <= folder.size(); ++i) {
        if (i == folder.size() || folder[i] == '/') {
            std::string part = folder.substr(0, i);
            if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
                return false;
        }
    }
    struct stat st {};
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Writes the file through a temporary file in the same folder and a rename, so a reader sees the old or the new
// file, never half of one.
bool ReplaceFile(Store& s, const std::string& path, const std::string& text)
{
    std::string temp = path + ".tmp." + std::to_string(getpid()) + '.' + std::to_string(++s.tempCounter);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = WriteAll(fd, text) && fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0)
        return true;
    ::unlink(temp.c_str());
    return false;
}

void Load(Store& s, Root& root)
{
    root.tree = std::make_unique<Key>();
    root.loaded = true;
    root.writable = true;
    root.damagedText.reset();
    std::string path = RegistryFolderOf(s) + '/' + root.fileName;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A store that exists but cannot be read must not be replaced by what little this run writes.
        root.writable = errno == ENOENT;
        return;
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            root.writable = false;
        if (n <= 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
        if (text.size() > kMaxStoreFileSize) {
            text.resize(kMaxStoreFileSize);
            root.damagedText = std::string();
            break;
        }
    }
    ::close(fd);
    if (!ParseStore(text, *root.tree) || root.damagedText)
        root.damagedText = std::move(text);
}

bool Save(Store& s, Root& root)
{
    if (!root.writable)
        return false;
    std::string folder = RegistryFolderOf(s);
    if (!MakeFolders(folder))
        return false;
    std::string path = folder + '/' + root.fileName;
    if (root.damagedText) {
        // Keep the damaged original once, beside the store, before the sound part replaces it.
        if (!ReplaceFile(s, path + ".damaged", *root.damagedText))
            return false;
        root.damagedText.reset();
    }
    return ReplaceFile(s, path, FormatStore(root));
}

std::unique_ptr<Key> CopyTree(const Key& key)
{
    auto copy = std::make_unique<Key>();
    copy->name = key.name;
    copy->values = key.values;
    for (const auto& [folded, child] : key.children)
        copy->children.emplace(folded, CopyTree(*child));
    return copy;
}

// Applies a change to a root and saves it; when the save fails the change is undone, so memory and file agree.
template <class Change> LONG Commit(Store& s, Root& root, Change change)
{
    std::unique_ptr<Key> before = CopyTree(*root.tree);
    LONG result = change();
    if (result != ERROR_SUCCESS)
        return result;
    if (!Save(s, root)) {
        root.tree = std::move(before);
        return ERROR_WRITE_FAULT;
    }
    return ERROR_SUCCESS;
}

// ---- handles ----------------------------------------------------------------------------------------------------

Root& RootOf(Store& s, int index)
{
    Root& root = s.roots[index];
    if (!root.loaded)
        Load(s, root);
    return root;
}

bool ResolveHandle(Store& s, HKEY key, OpenKey& out)
{
    if (key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) {
        out.root = static_cast<int>(reinterpret_cast<uintptr_t>(key)) - 1;
        out.path.clear();
        return true;
    }
    auto it = s.open.find(reinterpret_cast<uintptr_t>(key));
    if (it == s.open.end())
        return false;
    out = it->second;
    return true;
}

Key* Walk(Key* key, const std::vector<std::string>& path)
{
    for (const std::string& part : path) {
        if (!key)
            break;
        key = FindChild(key, part);
    }
    return key;
}

// Finds the key behind a handle; answers an error code when there is none.
LONG RegistryKeyOf(Store& s, HKEY handle, OpenKey& open, Root*& root, Key*& key)
{
    if (!ResolveHandle(s, handle, open))
        return ERROR_INVALID_HANDLE;
    root = &RootOf(s, open.root);
    key = Walk(root->tree.get(), open.path);
    return key ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

// The store locked for one call, with the key behind the call's handle resolved.
struct KeyAccess {
    Store& s = TheStore();
    std::lock_guard<std::mutex> lock { s.lock };
    OpenKey open;
    Root* root = nullptr;
    Key* key = nullptr;
    LONG error = ERROR_SUCCESS;

    explicit KeyAccess(HKEY handle) { error = RegistryKeyOf(s, handle, open, root, key); }
};

HKEY RegistryAddHandle(Store& s, OpenKey open)
{
    uintptr_t value = s.nextHandle++;
    s.open.emplace(value, std::move(open));
    return reinterpret_cast<HKEY>(value);
}

bool Holds(const Value& value, DWORD type, const BYTE* data, DWORD size)
{
    return value.type == type && value.data.size() == size &&
           (size == 0 || std::memcmp(value.data.data(), data, size) == 0);
}

std::string NameOf(LPCSTR name)
{
    return name ? std::string(name) : std::string();
}

} // namespace

LONG RegOpenKeyEx(HKEY handle, LPCSTR subKey, DWORD, REGSAM, HKEY* result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    KeyAccess a(handle);
    if (a.error)
        return a.error;
    std::vector<std::string> parts;
    if (!SplitPath(NameOf(subKey), parts))
        return ERROR_BAD_PATHNAME;
    for (const std::string& part : parts) {
        a.key = FindChild(a.key, part);
        if (!a.key)
            return ERROR_FILE_NOT_FOUND;
        a.open.path.push_back(a.key->name);
    }
    *result = RegistryAddHandle(a.s, std::move(a.open));
    return ERROR_SUCCESS;
}

LONG RegCreateKeyEx(HKEY handle, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM, void*, HKEY* result, DWORD* disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    KeyAccess a(handle);
    if (a.error)
        return a.error;
    std::vector<std::string> parts;
    if (!SplitPath(NameOf(subKey), parts))
        return ERROR_BAD_PATHNAME;
    Key* existing = a.key;
    for (const std::string& part : parts)
        existing = existing ? FindChild(existing, part) : nullptr;
    if (!existing) {
        LONG error = Commit(a.s, *a.root, [&] {
            Key* k = a.key;
            for (const std::string& part : parts)
                k = AddChild(k, part);
            return ERROR_SUCCESS;
        });
        if (error)
            return error;
    }
    // Walk again for the stored spelling of each part (the tree may have been replaced by the commit).
    Key* k = Walk(a.root->tree.get(), a.open.path);
    for (const std::string& part : parts) {
        k = FindChild(k, part);
        a.open.path.push_back(k->name);
    }
    if (disposition)
        *disposition = existing ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    *result = RegistryAddHandle(a.s, std::move(a.open));
    return ERROR_SUCCESS;
}

LONG RegQueryValueEx(HKEY handle, LPCSTR name, DWORD*, DWORD* type, BYTE* data, DWORD* size)
{
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    KeyAccess a(handle);
    if (a.error)
        return a.error;
    auto it = a.key->values.find(Fold(NameOf(name)));
    if (it == a.key->values.end())
        return ERROR_FILE_NOT_FOUND;
    const Value& value = it->second;
    if (type)
        *type = value.type;
    DWORD needed = static_cast<DWORD>(value.data.size());
    if (data) {
        if (*size < needed) {
            *size = needed;
            return ERROR_MORE_DATA;
        }
        if (needed)
            std::memcpy(data, value.data.data(), needed);
    }
    if (size)
        *size = needed;
    return ERROR_SUCCESS;
}

LONG RegSetValueEx(HKEY handle, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    std::string valueName = NameOf(name);
    if ((!data && size) || size > kMaxValueSize || valueName.size() > kMaxValueNameLength)
        return ERROR_INVALID_PARAMETER;
    KeyAccess a(handle);
    if (a.error)
        return a.error;
    // A value set to what it holds changes nothing, so the store is not written again: every write waits for the
    // disk, and the program sets its recent files at every exit (a print's too) whether they changed or not. A
    // store that could not be read, or was read damaged, is written as before.
    const auto held = a.key->values.find(Fold(valueName));
    if (held != a.key->values.end() && Holds(held->second, type, data, size) && a.root->writable &&
        !a.root->damagedText)
        return ERROR_SUCCESS;
    return Commit(a.s, *a.root, [&] {
        Value& value = a.key->values[Fold(valueName)];
        if (value.name.empty())
            value.name = valueName;
        value.type = type;
        value.data.assign(data, data + size);
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteValue(HKEY handle, LPCSTR name)
{
    KeyAccess a(handle);
    if (a.error)
        return a.error;
    return Commit(a.s, *a.root,
                  [&] { return a.key->values.erase(Fold(NameOf(name))) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND; });
}

LONG RegDeleteKey(HKEY handle, LPCSTR subKey)
{
    KeyAccess a(handle);
    if (a.error)
        return a.error;
    std::vector<std::string> parts;
    if (!SplitPath(NameOf(subKey), parts))
        return ERROR_BAD_PATHNAME;
    if (parts.empty())
        return ERROR_INVALID_PARAMETER;
    std::string last = parts.back();
    parts.pop_back();
    Key* parent = Walk(a.key, parts);
    Key* victim = parent ? FindChild(parent, last) : nullptr;
    if (!victim)
        return ERROR_FILE_NOT_FOUND;
    if (!victim->children.empty())
        return ERROR_ACCESS_DENIED;
    return Commit(a.s, *a.root, [&] {
        parent->children.erase(Fold(last));
        return ERROR_SUCCESS;
    });
}

LONG RegCloseKey(HKEY handle)
{
    if (handle == HKEY_CLASSES_ROOT || handle == HKEY_CURRENT_USER || handle == HKEY_LOCAL_MACHINE)
        return ERROR_SUCCESS;
    Store& s = TheStore();
    std::lock_guard<std::mutex> lock(s.lock);
    return s.open.erase(reinterpret_cast<uintptr_t>(handle)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

void SetRegistryStoreFolder(const std::string& folder)
{
    Store& s = TheStore();
    std::lock_guard<std::mutex> lock(s.lock);
    s.folder = folder;
    for (Root& root : s.roots)
        root.Forget();
}

std::string GetRegistryStoreFolder()
{
    Store& s = TheStore();
    std::lock_guard<std::mutex> lock(s.lock);
    return RegistryFolderOf(s);
}

void ReloadRegistryStore()
{
    Store& s = TheStore();
    std::lock_guard<std::mutex> lock(s.lock);
    for (Root& root : s.roots)
        root.Forget();
}
