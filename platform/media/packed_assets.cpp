/*
 * Packs named textures, materials, meshes and templates into one binary file and reads them back
 * one at a time. PackWriter only collects until bytes() checks the whole set and lays it out as a
 * fixed header, the entries' data and a table of contents; writeFile() puts that on disk.
 * PackReader, opened from a path or from bytes, checks header and table once in parseHeader(),
 * then loads and checks an entry's range when it is asked for. The encode functions and the read
 * methods mirror each other field by field, so a change to one needs the same change in the other.
 * PackOpenOperation runs the open on a thread of its own and hands the reader over once it is
 * done.
 */
#include "platform/media/packed_assets.h"

#include "platform/core/file_open.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <utility>

namespace eng::pack {
namespace {

constexpr char kMagic[4] = {'B', 'G', 'P', 'K'};
// Four bytes of magic, three 32-bit fields and five 64-bit ones: 4 + 12 + 40 = 56. bytes() and
// parseHeader() both depend on this sum.
constexpr std::size_t kHeaderSize = 56;
// Enforced when names are claimed for writing and again by In::str16, and small enough for the
// 16-bit length in front of a string.
constexpr std::size_t kMaxName = 1024;
// Bounds the pixel data at 8192 x 8192 x 4 = 268435456 bytes, so the size products fit even a
// 32-bit size_t.
constexpr int kMaxTextureSide = 8192;
constexpr std::uint32_t kMaxEntries = 1u << 20;

// ---- writing ----

class Out {
public:
    // Open to the owner because bytes() reserves the header's room here and fills it in at the
    // end.
    std::vector<std::uint8_t> b;
    void u8(std::uint8_t v) { b.push_back(v); }
    void u16(std::uint16_t v) { le(v, 2); }
    void u32(std::uint32_t v) { le(v, 4); }
    void u64(std::uint64_t v) { le(v, 8); }
    void f32(float f) {
        std::uint32_t v;
        // Copies the bit pattern, so the reader gets back exactly the same float; a pointer cast
        // would break the aliasing rules.
        std::memcpy(&v, &f, 4);
        u32(v);
    }
    void str16(const std::string& s) {
        // The length has only 16 bits. What is written here fits, because bytes() has held the
        // names to kMaxName and non-empty references must match such a name.
        u16(static_cast<std::uint16_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
    }
    void bytes(const std::uint8_t* p, std::size_t n) { b.insert(b.end(), p, p + n); }

private:
    void le(std::uint64_t v, int n) {
        // Lowest byte first whatever the machine's own order: 0x0102 in two bytes is written as 02
        // 01.
        for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
};

// ---- reading: a cursor that never steps past its end ----

class In {
public:
    In(const std::uint8_t* p, std::size_t n) : p_(p), n_(n) {}
    // Cannot wrap, since at_ moves only after a check that the bytes are there.
    std::size_t left() const { return n_ - at_; }
    bool u8(std::uint8_t& v) { return get(v, 1); }
    bool u16(std::uint16_t& v) { return get(v, 2); }
    bool u32(std::uint32_t& v) { return get(v, 4); }
    bool u64(std::uint64_t& v) { return get(v, 8); }
    bool f32(float& f) {
        std::uint32_t v;
        if (!u32(v)) return false;
        std::memcpy(&f, &v, 4);
        return true;
    }
    bool str16(std::string& s) {
        std::uint16_t len;
        // The length is compared with left() after its own two bytes were taken. A failure here
        // leaves the cursor past them, so callers give up on the data rather than retry.
        if (!u16(len) || len > kMaxName || len > left()) return false;
        s.assign(reinterpret_cast<const char*>(p_ + at_), len);
        at_ += len;
        return true;
    }
    bool str32(std::string& s, std::size_t max) {
        std::uint32_t len;
        if (!u32(len) || len > max || len > left()) return false;
        s.assign(reinterpret_cast<const char*>(p_ + at_), len);
        at_ += len;
        return true;
    }
    bool bytes(std::vector<std::uint8_t>& out, std::size_t n) {
        // Compares n with what is left instead of adding it to at_, a sum that a huge n could
        // wrap.
        if (n > left()) return false;
        out.assign(p_ + at_, p_ + at_ + n);
        at_ += n;
        return true;
    }

private:
    template <class T>
    bool get(T& v, int n) {
        // On failure neither the value nor the cursor changes.
        if (left() < static_cast<std::size_t>(n)) return false;
        std::uint64_t x = 0;
        // Puts the value together lowest byte first, the counterpart of Out::le: 38 00 00 00 in
        // hex reads as 56.
        for (int i = 0; i < n; ++i) x |= static_cast<std::uint64_t>(p_[at_ + static_cast<std::size_t>(i)]) << (8 * i);
        v = static_cast<T>(x);
        at_ += static_cast<std::size_t>(n);
        return true;
    }
    const std::uint8_t* p_;
    std::size_t n_;
    std::size_t at_ = 0;
};

// Checked before a byte from a file is cast to EntryKind. A new kind needs this range widened, or
// the reader refuses files that hold it.
bool validKind(std::uint8_t k) { return k >= 1 && k <= 4; }

// Layout: the number of uses, each as a kind byte and a name, then the JSON behind a 32-bit
// length, since it may outgrow str16.
void encodeTemplate(const TemplateData& t, Out& o) {
    o.u32(static_cast<std::uint32_t>(t.uses.size()));
    for (const auto& u : t.uses) {
        o.u8(static_cast<std::uint8_t>(u.kind));
        o.str16(u.name);
    }
    o.u32(static_cast<std::uint32_t>(t.sceneJson.size()));
    o.bytes(reinterpret_cast<const std::uint8_t*>(t.sceneJson.data()), t.sceneJson.size());
}

void encodeMesh(const MeshData& m, Out& o) {
    o.u32(static_cast<std::uint32_t>(m.positions.size()));
    o.u32(static_cast<std::uint32_t>(m.indices.size()));
    // Tells the reader which optional lists follow: 1 for normals, 2 for uvs, 4 for colours. A
    // mesh with normals and colours but no uvs stores 5.
    o.u8(static_cast<std::uint8_t>((m.normals.empty() ? 0 : 1) | (m.uvs.empty() ? 0 : 2) | (m.colors.empty() ? 0 : 4)));
    // The lists carry no lengths of their own. The reader takes the vertex count for each one
    // present, which is why bytes() insists on equal lengths first.
    for (const Vec3& v : m.positions) o.f32(v.x), o.f32(v.y), o.f32(v.z);
    for (const Vec3& v : m.normals) o.f32(v.x), o.f32(v.y), o.f32(v.z);
    for (const Vec2& v : m.uvs) o.f32(v.x), o.f32(v.y);
    for (const Color& c : m.colors) o.f32(c.r), o.f32(c.g), o.f32(c.b), o.f32(c.a);
    for (std::uint32_t i : m.indices) o.u32(i);
    o.str16(m.material);
}

void encodeMaterial(const MaterialData& m, Out& o) {
    o.f32(m.color.r), o.f32(m.color.g), o.f32(m.color.b), o.f32(m.color.a);
    o.str16(m.texture);
}

void encodeTexture(const TextureData& t, Out& o) {
    o.u32(static_cast<std::uint32_t>(t.width));
    o.u32(static_cast<std::uint32_t>(t.height));
    // No pixel length is stored; readTexture() works it out as width x height x 4.
    o.bytes(t.rgba.data(), t.rgba.size());
}

}  // namespace

const char* kindName(EntryKind k) {
    switch (k) {
        case EntryKind::Template: return "template";
        case EntryKind::Mesh: return "mesh";
        case EntryKind::Material: return "material";
        case EntryKind::Texture: return "texture";
    }
    // Reached only by a value outside the enumerators, so that messages built from the result
    // still get a string.
    return "entry";
}

// The packs' checksum: FNV-1a's step (xor the byte, multiply by the 64-bit FNV prime) from a start value that is
// not FNV's own offset basis (14695981039346656037) but that number without its last digit. Every pack built so
// far carries it, so it stays; docs/packed_assets.md says what it is.
std::uint64_t checksum(const std::uint8_t* data, std::size_t size) {
    // Empty data yields this start value unchanged, so an entry without bytes still has a definite
    // checksum.
    std::uint64_t h = kChecksumStart;
    for (std::size_t i = 0; i < size; ++i) {
        h ^= data[i];
        // Meant to wrap: unsigned 64-bit arithmetic keeps the low 64 bits of the product.
        h *= 1099511628211ull;
    }
    return h;
}

// ---- PackWriter ----

void PackWriter::add(TemplateData t) { templates_.push_back(std::move(t)); }
// Nothing is checked on adding, so assets may come in any order, a mesh before its material for
// instance; bytes() judges the finished set.
void PackWriter::add(MeshData m) { meshes_.push_back(std::move(m)); }
void PackWriter::add(MaterialData m) { materials_.push_back(std::move(m)); }
void PackWriter::add(TextureData t) { textures_.push_back(std::move(t)); }

bool PackWriter::bytes(std::vector<std::uint8_t>& out, std::string& err) const {
    // Names are unique per kind, not overall: a mesh and a texture may both be called "road".
    std::set<std::pair<int, std::string>> names;
    auto claim = [&](EntryKind k, const std::string& name) {
        if (name.empty() || name.size() > kMaxName) {
            err = std::string(kindName(k)) + " with an empty or overlong name";
            return false;
        }
        if (!names.insert({static_cast<int>(k), name}).second) {
            err = std::string("two ") + kindName(k) + "s named \"" + name + "\"";
            return false;
        }
        return true;
    };
    for (const auto& t : textures_) {
        if (!claim(EntryKind::Texture, t.name)) return false;
        // The signs are tested before the casts, since a negative side would become a huge
        // unsigned number. A 2 x 2 texture must bring 16 bytes.
        if (t.width <= 0 || t.height <= 0 || t.width > kMaxTextureSide || t.height > kMaxTextureSide ||
            t.rgba.size() != static_cast<std::size_t>(t.width) * static_cast<std::size_t>(t.height) * 4) {
            err = "texture \"" + t.name + "\": size and pixels do not match";
            return false;
        }
    }
    for (const auto& m : materials_) {
        if (!claim(EntryKind::Material, m.name)) return false;
    }
    for (const auto& m : meshes_) {
        if (!claim(EntryKind::Mesh, m.name)) return false;
        const std::size_t n = m.positions.size();
        // An optional list is either empty or exactly as long as the positions.
        if ((!m.normals.empty() && m.normals.size() != n) || (!m.uvs.empty() && m.uvs.size() != n) ||
            (!m.colors.empty() && m.colors.size() != n) || m.indices.size() % 3 != 0) {
            err = "mesh \"" + m.name + "\": vertex lists of different lengths or a partial triangle";
            return false;
        }
        for (std::uint32_t i : m.indices) {
            if (i >= n) {
                err = "mesh \"" + m.name + "\": an index past its vertices";
                return false;
            }
        }
    }
    for (const auto& t : templates_) {
        if (!claim(EntryKind::Template, t.name)) return false;
    }
    // Used only after all four kinds have claimed their names, so a reference is found wherever
    // its target was added.
    auto has = [&](EntryKind k, const std::string& n) { return names.count({static_cast<int>(k), n}) > 0; };
    for (const auto& m : materials_) {
        // An empty name means the material has no texture, and is not looked up.
        if (!m.texture.empty() && !has(EntryKind::Texture, m.texture)) {
            err = "material \"" + m.name + "\" uses texture \"" + m.texture + "\" that the file does not hold";
            return false;
        }
    }
    for (const auto& m : meshes_) {
        if (!m.material.empty() && !has(EntryKind::Material, m.material)) {
            err = "mesh \"" + m.name + "\" uses material \"" + m.material + "\" that the file does not hold";
            return false;
        }
    }
    for (const auto& t : templates_) {
        for (const auto& u : t.uses) {
            if (!has(u.kind, u.name)) {
                err = "template \"" + t.name + "\" uses " + kindName(u.kind) + " \"" + u.name +
                      "\" that the file does not hold";
                return false;
            }
        }
    }

    Out body;
    // Leaves 56 zero bytes for the header, whose fields are known only at the end. Offsets taken
    // from body.b.size() thereby count from the start of the file.
    body.b.resize(kHeaderSize);
    std::vector<TocEntry> toc;
    auto entry = [&](EntryKind k, const std::string& name, const Out& data) {
        // The offset is the body's size before the data is appended, so this line must stay ahead
        // of the next. The first entry begins at 56.
        TocEntry e{k, name, body.b.size(), data.b.size(), checksum(data.b.data(), data.b.size())};
        body.bytes(data.b.data(), data.b.size());
        toc.push_back(std::move(e));
    };
    for (const auto& t : textures_) {
        Out o;
        encodeTexture(t, o);
        entry(EntryKind::Texture, t.name, o);
    }
    for (const auto& m : materials_) {
        Out o;
        encodeMaterial(m, o);
        entry(EntryKind::Material, m.name, o);
    }
    for (const auto& m : meshes_) {
        Out o;
        encodeMesh(m, o);
        entry(EntryKind::Mesh, m.name, o);
    }
    for (const auto& t : templates_) {
        Out o;
        encodeTemplate(t, o);
        entry(EntryKind::Template, t.name, o);
    }
    // An entry takes 27 bytes plus its name: one for the kind, two for the name's length and three
    // 64-bit numbers. One named "road" takes 31.
    Out table;
    for (const auto& e : toc) {
        table.u8(static_cast<std::uint8_t>(e.kind));
        table.str16(e.name);
        table.u64(e.offset);
        table.u64(e.size);
        table.u64(e.checksum);
    }
    // Taken before the table is appended, so it marks both the end of the data and the start of
    // the table; parseHeader() uses it as the limit for entries.
    const std::uint64_t tocOffset = body.b.size();
    body.bytes(table.b.data(), table.b.size());

    Out head;
    head.bytes(reinterpret_cast<const std::uint8_t*>(kMagic), 4);
    head.u32(kFormatVersion);
    head.u32(static_cast<std::uint32_t>(toc.size()));
    head.u32(0);
    head.u64(tocOffset);
    head.u64(table.b.size());
    // The whole file's size, table included, which is why the table has to be in the body by now.
    head.u64(body.b.size());
    head.u64(checksum(table.b.data(), table.b.size()));
    // The argument is worked out before the append, so the sum covers the 48 bytes in front of it.
    // parseHeader() checks that same stretch.
    head.u64(checksum(head.b.data(), head.b.size()));
    std::memcpy(body.b.data(), head.b.data(), kHeaderSize);
    // The caller's vector is touched only here, after all the checks have passed.
    out = std::move(body.b);
    return true;
}

bool PackWriter::writeFile(const std::string& path, std::string& err) const {
    std::vector<std::uint8_t> data;
    if (!bytes(data, err)) {
        err = path + ": " + err;
        return false;
    }
    std::error_code ec;
    const std::filesystem::path p(path);
    // An error here is not reported by itself: without the directory the temporary file does not
    // open, and the write below fails with its own message.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    // Written beside the target and renamed afterwards, so a write that fails part way leaves an
    // existing pack at `path` as it was. The same directory also keeps the rename within one file
    // system.
    const std::string tmp = path + ".tmp";
    {
        // The enclosing block closes the stream before the rename, which Windows can refuse for a
        // file that is still open.
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        if (!f) {
            err = path + ": cannot write";
            return false;
        }
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        err = path + ": " + ec.message();
        return false;
    }
    return true;
}

// ---- PackReader ----

namespace {
// The kind goes first as a single byte, so equal names of different kinds get different keys.
std::string indexKey(EntryKind kind, std::string_view name) {
    std::string key(1, static_cast<char>(kind));
    key += name;
    return key;
}
}  // namespace

// Hides the two places a pack can come from behind one read(), so the rest of the reader does not
// care which it is.
struct PackReader::Source {
    std::vector<std::uint8_t> memory;  // in-memory files
    // On-disk files: opened once through the checked open (a regular file within the pack size cap) and kept
    // open for the reader's life, read a range at a time. A file replaced at its path meanwhile is not seen; one
    // cut short under the reader reads short and fails the read.
    files::File file;
    std::uint64_t size = 0;
    bool inMemory = true;

    bool read(std::uint64_t offset, std::uint64_t n, std::vector<std::uint8_t>& out) const {
        // Subtracting avoids an overflow that offset + n could have. With size 100 and offset 90,
        // an n of 20 is refused because only 10 are left.
        if (offset > size || n > size - offset) return false;
        if (inMemory) {
            out.assign(memory.begin() + static_cast<std::ptrdiff_t>(offset),
                       memory.begin() + static_cast<std::ptrdiff_t>(offset + n));
            return true;
        }
        // Sized before the read, so after a failure the vector may hold bytes that mean nothing
        // and must not be used.
        out.resize(static_cast<std::size_t>(n));
        return n == 0 || file.readAt(offset, out.data(), static_cast<std::size_t>(n));
    }
};

// Defined after Source is complete, as destroying source_ needs the full type.
PackReader::~PackReader() = default;

std::unique_ptr<PackReader> PackReader::open(const std::string& path, std::string& err) {
    std::string problem;
    files::File file = files::openRead(path, files::Kind::Pack, problem);
    if (!file) {
        err = "cannot open " + problem;
        return nullptr;
    }
    std::unique_ptr<PackReader> r(new PackReader());
    r->source_ = std::make_unique<Source>();
    // The size is asked for before the file is moved away in the next line.
    r->source_->size = file.size();
    r->source_->file = std::move(file);
    r->source_->inMemory = false;
    // Set before parseHeader(), which puts the label in front of its error messages.
    r->label_ = path;
    if (!r->parseHeader(err)) return nullptr;
    return r;
}

std::unique_ptr<PackReader> PackReader::fromBytes(std::vector<std::uint8_t> bytes, const std::string& label,
                                                  std::string& err) {
    std::unique_ptr<PackReader> r(new PackReader());
    r->source_ = std::make_unique<Source>();
    // Read before the move below, which would leave the vector's size unreliable.
    r->source_->size = bytes.size();
    r->source_->memory = std::move(bytes);
    r->label_ = label;
    if (!r->parseHeader(err)) return nullptr;
    return r;
}

// Checks run from cheap to detailed, and each one allows the next: the header's fields are used
// only once its checksum holds, and the table's only once its range and checksum do.
bool PackReader::parseHeader(std::string& err) {
    auto fail = [&](const std::string& why) {
        err = label_ + ": " + why;
        return false;
    };
    std::vector<std::uint8_t> head;
    if (source_->size < kHeaderSize || !source_->read(0, kHeaderSize, head)) {
        return fail("not a packed asset file (too short)");
    }
    if (std::memcmp(head.data(), kMagic, 4) != 0) return fail("not a packed asset file");
    In in(head.data(), head.size());
    std::uint8_t skip;
    // Steps over the magic compared above. These reads ignore their results because the buffer
    // holds exactly kHeaderSize bytes, which the fields add up to.
    for (int i = 0; i < 4; ++i) in.u8(skip);
    std::uint32_t version = 0, count = 0, reserved = 0;
    std::uint64_t tocOffset = 0, tocSize = 0, fileSize = 0, tocSum = 0, headSum = 0;
    in.u32(version), in.u32(count), in.u32(reserved);
    in.u64(tocOffset), in.u64(tocSize), in.u64(fileSize), in.u64(tocSum), in.u64(headSum);
    // Comes before the version test, so a damaged version number is reported as damage and not as
    // a foreign format.
    if (checksum(head.data(), kHeaderSize - 8) != headSum) return fail("damaged header (checksum)");
    if (version != kFormatVersion) {
        return fail("format version " + std::to_string(version) + ", this game reads " +
                    std::to_string(kFormatVersion));
    }
    // The size must match exactly, so a file that was cut short or had bytes appended is refused
    // before its table is read.
    if (fileSize != source_->size) {
        return fail("truncated or extended: " + std::to_string(source_->size) + " bytes, the header says " +
                    std::to_string(fileSize));
    }
    // tocOffset is compared with fileSize first, so the subtraction in the last test cannot wrap.
    if (count > kMaxEntries || tocOffset < kHeaderSize || tocOffset > fileSize || tocSize > fileSize - tocOffset) {
        return fail("damaged table of contents");
    }
    std::vector<std::uint8_t> table;
    if (!source_->read(tocOffset, tocSize, table)) return fail("cannot read the table of contents");
    if (checksum(table.data(), table.size()) != tocSum) return fail("damaged table of contents (checksum)");
    In t(table.data(), table.size());
    toc_.clear();
    // 27 bytes is the smallest entry, so the reservation is bounded by the table's real size and
    // not by the count alone: a table of 270 bytes reserves 11 at most.
    toc_.reserve(std::min<std::size_t>(count, table.size() / 27 + 1));
    for (std::uint32_t i = 0; i < count; ++i) {
        TocEntry e;
        std::uint8_t kind = 0;
        if (!t.u8(kind) || !validKind(kind) || !t.str16(e.name) || !t.u64(e.offset) || !t.u64(e.size) ||
            !t.u64(e.checksum)) {
            return fail("damaged table of contents (entry " + std::to_string(i) + ")");
        }
        e.kind = static_cast<EntryKind>(kind);
        // An entry has to lie wholly between the header and the table. As above, the offset is
        // tested before it is subtracted.
        if (e.offset < kHeaderSize || e.offset > tocOffset || e.size > tocOffset - e.offset) {
            return fail("entry \"" + e.name + "\" lies outside the file");
        }
        toc_.push_back(std::move(e));
    }
    // The entries must use up the table to the last byte; a remainder means that count and table
    // disagree.
    if (t.left() != 0) return fail("damaged table of contents (trailing bytes)");
    byName_.clear();
    byName_.reserve(toc_.size());
    // The first of two entries of one kind and name is the one found, as a search from the front would.
    for (std::size_t i = 0; i < toc_.size(); ++i) byName_.emplace(indexKey(toc_[i].kind, toc_[i].name), i);
    return true;
}

// The result points into toc_, so it is good only as long as the reader lives; null when there is
// no such entry.
const TocEntry* PackReader::find(EntryKind kind, std::string_view name) const {
    const auto it = byName_.find(indexKey(kind, name));
    return it == byName_.end() ? nullptr : &toc_[it->second];
}

bool PackReader::readEntry(EntryKind kind, std::string_view name, std::vector<std::uint8_t>& out,
                           std::string& err) const {
    const TocEntry* e = find(kind, name);
    if (!e) {
        err = label_ + ": holds no " + kindName(kind) + " named \"" + std::string(name) + "\"";
        return false;
    }
    if (!source_->read(e->offset, e->size, out)) {
        err = label_ + ": cannot read " + kindName(kind) + " \"" + e->name + "\"";
        return false;
    }
    // Counted before the checksum test, so entries that turn out to be damaged are included.
    bytesRead_ += e->size;
    // When this fails, `out` already holds the damaged bytes, so callers must go by the return
    // value.
    if (checksum(out.data(), out.size()) != e->checksum) {
        err = label_ + ": " + kindName(kind) + " \"" + e->name + "\" is damaged (checksum)";
        return false;
    }
    return true;
}

bool PackReader::readTemplate(std::string_view name, TemplateData& out, std::string& err) const {
    std::vector<std::uint8_t> b;
    if (!readEntry(EntryKind::Template, name, b, err)) return false;
    In in(b.data(), b.size());
    TemplateData t;
    t.name = std::string(name);
    std::uint32_t uses = 0;
    // A use takes at least 3 bytes, a kind and an empty name's length. With 30 bytes left, a count
    // above 10 is refused before the loop starts.
    bool ok = in.u32(uses) && uses <= in.left() / 3;
    for (std::uint32_t i = 0; ok && i < uses; ++i) {
        std::uint8_t kind = 0;
        TemplateData::Use u{EntryKind::Template, {}};
        ok = in.u8(kind) && validKind(kind) && in.str16(u.name);
        // The cast happens even for a kind that failed the test, but such a use is never stored.
        u.kind = static_cast<EntryKind>(kind);
        if (ok) t.uses.push_back(std::move(u));
    }
    // The JSON must end exactly where the entry ends; leftover bytes count as damage.
    ok = ok && in.str32(t.sceneJson, in.left()) && in.left() == 0;
    if (!ok) {
        err = label_ + ": template \"" + t.name + "\" is damaged";
        return false;
    }
    // The result is built in a local and moved out last, so a failed read leaves the caller's
    // object as it was. The other read methods do the same.
    out = std::move(t);
    return true;
}

bool PackReader::readMesh(std::string_view name, MeshData& out, std::string& err) const {
    std::vector<std::uint8_t> b;
    if (!readEntry(EntryKind::Mesh, name, b, err)) return false;
    In in(b.data(), b.size());
    MeshData m;
    m.name = std::string(name);
    std::uint32_t nv = 0, ni = 0;
    std::uint8_t flags = 0;
    auto bad = [&](const char* why) {
        err = label_ + ": mesh \"" + m.name + "\" is damaged (" + why + ")";
        return false;
    };
    // Only three flag bits have a meaning, so anything above 7 is refused.
    if (!in.u32(nv) || !in.u32(ni) || !in.u8(flags) || flags > 7) return bad("header");
    // Every count is checked against the bytes that are there before anything is allocated.
    const std::uint64_t perVertex = 12 + ((flags & 1) ? 12 : 0) + ((flags & 2) ? 8 : 0) + ((flags & 4) ? 16 : 0);
    // With normals and uvs a vertex takes 12 + 12 + 8 = 32 bytes, so 24 vertices and 36 indices
    // need 768 + 144 = 912. Having that many is settled here, which is why the number reads below
    // ignore their results. More may follow, since the material's name comes last.
    if (perVertex * nv + 4ull * ni > in.left() || ni % 3 != 0) return bad("counts");
    auto vec3s = [&](std::vector<Vec3>& v) {
        v.resize(nv);
        for (Vec3& p : v) {
            in.f32(p.x), in.f32(p.y), in.f32(p.z);
            // NaN and infinity are refused in positions and normals; uvs and colours are taken as
            // stored.
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
        }
        return true;
    };
    if (!vec3s(m.positions)) return bad("positions");
    if ((flags & 1) && !vec3s(m.normals)) return bad("normals");
    if (flags & 2) {
        m.uvs.resize(nv);
        for (Vec2& uv : m.uvs) in.f32(uv.x), in.f32(uv.y);
    }
    if (flags & 4) {
        m.colors.resize(nv);
        for (Color& c : m.colors) in.f32(c.r), in.f32(c.g), in.f32(c.b), in.f32(c.a);
    }
    m.indices.resize(ni);
    for (std::uint32_t& i : m.indices) {
        in.u32(i);
        // Repeats the writer's rule on reading, so a mesh handed out has no index beyond its
        // vertices; with no vertices, any index fails.
        if (i >= nv) return bad("an index past its vertices");
    }
    if (!in.str16(m.material) || in.left() != 0) return bad("material");
    out = std::move(m);
    return true;
}

bool PackReader::readMaterial(std::string_view name, MaterialData& out, std::string& err) const {
    std::vector<std::uint8_t> b;
    if (!readEntry(EntryKind::Material, name, b, err)) return false;
    In in(b.data(), b.size());
    MaterialData m;
    m.name = std::string(name);
    if (!in.f32(m.color.r) || !in.f32(m.color.g) || !in.f32(m.color.b) || !in.f32(m.color.a) ||
        !in.str16(m.texture) || in.left() != 0) {
        err = label_ + ": material \"" + m.name + "\" is damaged";
        return false;
    }
    out = std::move(m);
    return true;
}

bool PackReader::readTexture(std::string_view name, TextureData& out, std::string& err) const {
    std::vector<std::uint8_t> b;
    if (!readEntry(EntryKind::Texture, name, b, err)) return false;
    In in(b.data(), b.size());
    TextureData t;
    t.name = std::string(name);
    std::uint32_t w = 0, h = 0;
    // The sides are limited before they are multiplied, and the pixels must fill the rest of the
    // entry exactly. A 2 x 2 texture leaves 16 bytes after its two sizes.
    if (!in.u32(w) || !in.u32(h) || w == 0 || h == 0 || w > kMaxTextureSide || h > kMaxTextureSide ||
        in.left() != static_cast<std::size_t>(w) * h * 4 || !in.bytes(t.rgba, in.left())) {
        err = label_ + ": texture \"" + t.name + "\" is damaged";
        return false;
    }
    t.width = static_cast<int>(w);
    t.height = static_cast<int>(h);
    out = std::move(t);
    return true;
}

// ---- asynchronous open ----

PackOpenOperation::PackOpenOperation(std::string path) : path_(std::move(path)) {
    // The thread uses this object's own members, so the object has to stay in place until the
    // thread is joined.
    worker_ = std::thread([this] {
        reader_ = PackReader::open(path_, err_);
        // Stored last and with release order, so a thread that sees the flag through an acquire
        // load also sees reader_ and err_ complete.
        done_.store(true, std::memory_order_release);
    });
}

PackOpenOperation::~PackOpenOperation() {
    // Destroying a std::thread that is still joinable ends the program, so dropping an unfinished
    // operation waits here for the open to end.
    if (worker_.joinable()) worker_.join();
}

std::unique_ptr<PackReader> PackOpenOperation::take() {
    if (!isDone()) return nullptr;
    if (worker_.joinable()) worker_.join();
    // Moves the reader out, so a second call returns null. Null also comes back while the open is
    // running and when it failed.
    return std::move(reader_);
}

std::shared_ptr<PackOpenOperation> openAsync(const std::string& path) {
    return std::make_shared<PackOpenOperation>(path);
}

}  // namespace eng::pack
