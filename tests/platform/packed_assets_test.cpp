// The packed asset format: a template with its mesh, material and texture
// survives a round trip; damaged, truncated and foreign files are refused
// with an error naming the file; mutated files never crash the reader.
#include "platform/core/engine.h"
#include "platform/media/material.h"
#include "platform/media/mesh.h"
#include "platform/media/mesh_renderer.h"
#include "platform/media/packed_file.h"
#include "platform/media/texture_library.h"
#include "support/pack_mutation.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <random>
#include <thread>

namespace {

using namespace eng::pack;

// The name given here stands in for a path. Error messages carry it, and the tests below look for
// it.
std::unique_ptr<PackReader> openBytes(std::vector<std::uint8_t> b, std::string& err) {
    return PackReader::fromBytes(std::move(b), "test.pack", err);
}

TEST(PackedAssets, ATemplateWithItsMeshMaterialAndTextureSurvivesTheRoundTrip) {
    std::string err;
    auto r = openBytes(packtest::sampleFile(), err);
    ASSERT_TRUE(r) << err;
    // One template, one mesh, one material and one texture; the template lists the other three as
    // its uses.
    EXPECT_EQ(r->entries().size(), 4u);
    TemplateData t;
    ASSERT_TRUE(r->readTemplate("Env", t, err)) << err;
    EXPECT_EQ(t.uses.size(), 3u);
    EXPECT_NE(t.sceneJson.find("\"tri\""), std::string::npos);
    MeshData m;
    ASSERT_TRUE(r->readMesh("tri", m, err)) << err;
    EXPECT_EQ(m.positions.size(), 3u);
    EXPECT_EQ(m.positions[1], eng::Vec3(1, 0, 0));
    EXPECT_EQ(m.indices, (std::vector<std::uint32_t>{0, 2, 1}));
    EXPECT_EQ(m.uvs[2], eng::Vec2(0, 1));
    // Parts a mesh was written without must come back empty and not filled with defaults.
    EXPECT_TRUE(m.colors.empty());
    EXPECT_EQ(m.material, "Paint");
    MaterialData mat;
    ASSERT_TRUE(r->readMaterial("Paint", mat, err)) << err;
    EXPECT_EQ(mat.color, eng::Color(0.2f, 0.4f, 0.6f, 1.f));
    EXPECT_EQ(mat.texture, "stripes");
    TextureData tex;
    ASSERT_TRUE(r->readTexture("stripes", tex, err)) << err;
    EXPECT_EQ(tex.width, 2);
    EXPECT_EQ(tex.rgba.size(), 16u);
    // Pixels are four bytes each, so 2 by 2 of them make the 16 above, and 4 + 1 is the green byte
    // of the second pixel.
    EXPECT_EQ(tex.rgba[4 + 1], 255);
}

TEST(PackedAssets, OneTemplateIsReadWithoutReadingTheRest) {
    PackWriter w;
    w.add(MeshData{"small", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {}, {}, {0, 1, 2}, ""});
    // 256 * 256 * 4 is 262144 bytes, so the limit of 1000 further down can hold only if this entry
    // is left unread.
    TextureData big{"big", 256, 256, std::vector<std::uint8_t>(256 * 256 * 4, 7)};
    w.add(big);
    w.add(MaterialData{"BigMat", eng::Color(1.f), "big"});
    w.add(TemplateData{"A", R"({"templates": [{"name": "A"}]})", {{EntryKind::Mesh, "small"}}});
    // Only template B leads to the big texture, by way of its material. Reading A and its mesh has
    // no reason to touch it.
    w.add(TemplateData{"B", R"({"templates": [{"name": "B"}]})", {{EntryKind::Material, "BigMat"}}});
    test::TempDir dir{"pack"};
    std::string err;
    ASSERT_TRUE(w.writeFile(dir.file("two.pack"), err)) << err;
    auto r = PackReader::open(dir.file("two.pack"), err);
    ASSERT_TRUE(r) << err;
    EXPECT_EQ(r->entryBytesRead(), 0u) << "opening reads the header and the table only";
    TemplateData t;
    MeshData m;
    ASSERT_TRUE(r->readTemplate("A", t, err));
    ASSERT_TRUE(r->readMesh("small", m, err));
    EXPECT_LT(r->entryBytesRead(), 1000u) << "the big texture was not read";
}

// The reader holds its file from open to close: entries still read after the file's name is gone (a pack replaced
// by a newer build, say), and a file cut short under the reader fails its reads instead of crashing the game.
TEST(PackedAssets, TheReaderKeepsItsFileOpenForItsLife) {
    test::TempDir dir{"pack"};
    std::string err;
    const auto bytes = packtest::sampleFile();
    const std::string path = dir.file("env.pack");
    {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    auto r = PackReader::open(path, err);
    ASSERT_TRUE(r) << err;
    // This takes away the name only. The reader opened the file before, so the reads below do not
    // depend on the path any more.
    std::filesystem::remove(path);
    TemplateData t;
    MeshData m;
    EXPECT_TRUE(r->readTemplate("Env", t, err)) << err;
    EXPECT_TRUE(r->readMesh("tri", m, err)) << err;

    {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    auto cut = PackReader::open(path, err);
    ASSERT_TRUE(cut) << err;
    // The file was whole when it was opened, so the cut can be noticed only by a later read. The
    // header with its checksum takes 56 bytes, so 60 leaves next to nothing of the entries.
    std::filesystem::resize_file(path, 60);
    TextureData tex;
    EXPECT_FALSE(cut->readTexture("stripes", tex, err));
    // A failed read names the entry it was after, not just that reading went wrong.
    EXPECT_NE(err.find("stripes"), std::string::npos) << err;
    EXPECT_FALSE(PackReader::open(dir.file("none.pack"), err));
    EXPECT_NE(err.find("none.pack"), std::string::npos) << err;
    EXPECT_FALSE(PackReader::open(dir.path(), err)) << "a folder is no pack";
}

TEST(PackedAssets, DamagedTruncatedAndForeignFilesAreRefusedWithTheFileNamed) {
    const auto good = packtest::sampleFile();
    std::string err;
    // Each case has to reach its own check. The one with another version therefore writes a new
    // checksum over the first 48 bytes; without it the file would be refused for a damaged header
    // before its version was looked at.
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"empty", {}, "too short"},
        {"foreign", std::vector<std::uint8_t>(good.size(), 'x'), "not a packed asset file"},
        {"truncated", std::vector<std::uint8_t>(good.begin(), good.end() - 5), "truncated"},
        {"extended", [&] { auto b = good; b.push_back(0); return b; }(), "truncated or extended"},
        {"header flipped", [&] { auto b = good; b[9] ^= 1; return b; }(), "damaged header"},
        {"other version", [&] { auto b = good; b[4] = 9; packtest::writeU64(b, 48, checksum(b.data(), 48)); return b; }(),
         "format version 9"},
        {"table flipped", [&] { auto b = good; b[b.size() - 3] ^= 0x40; return b; }(), "table of contents"},
    };
    for (const auto& c : cases) {
        // Emptied so that a message from the case before cannot pass for this one.
        err.clear();
        EXPECT_FALSE(openBytes(c.bytes, err)) << c.what;
        EXPECT_NE(err.find("test.pack"), std::string::npos) << c.what << ": " << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
    }
    // Every single-bit flip anywhere is refused at open or at the entry it hits.
    for (std::size_t i = 0; i < good.size(); ++i) {
        // Tries bits 0, 3 and 6 of each byte, which keeps the number of full reads down.
        for (int bit = 0; bit < 8; bit += 3) {
            auto b = good;
            b[i] = static_cast<std::uint8_t>(b[i] ^ (1 << bit));
            // The undamaged sample holds 4 entries, so fewer than 4 means that the flip was
            // refused, either on opening or at the entry it fell in.
            EXPECT_LT(packtest::readEverything(b), 4) << "byte " << i << " bit " << bit << " went unnoticed";
        }
    }
}

TEST(PackedAssets, NamesTheFileDoesNotHoldAreAnErrorWithTheName) {
    std::string err;
    auto r = openBytes(packtest::sampleFile(), err);
    ASSERT_TRUE(r);
    TemplateData t;
    EXPECT_FALSE(r->readTemplate("Nope", t, err));
    // The whole message is compared, so its wording, with file, kind of entry and name, is fixed
    // by this test.
    EXPECT_EQ(err, "test.pack: holds no template named \"Nope\"");
}

TEST(PackedAssets, TheWriterRefusesWhatItCouldNotReadBack) {
    // Each case adds something that a reader could not use: one vertex with an index of 1, for
    // example, or a texture of 2 by 2 pixels, which needs 16 bytes and gets 3.
    const struct {
        const char* what;
        std::function<void(PackWriter&)> add;
        const char* message;
    } cases[] = {
        {"duplicate", [](PackWriter& w) { w.add(MaterialData{"M", {}, ""}); w.add(MaterialData{"M", {}, ""}); },
         "two materials named \"M\""},
        {"bad index", [](PackWriter& w) { w.add(MeshData{"m", {{0, 0, 0}}, {}, {}, {}, {0, 0, 1}, ""}); },
         "an index past its vertices"},
        {"missing use", [](PackWriter& w) { w.add(TemplateData{"T", "{}", {{EntryKind::Mesh, "gone"}}}); },
         "uses mesh \"gone\""},
        {"texture size", [](PackWriter& w) { w.add(TextureData{"t", 2, 2, {1, 2, 3}}); }, "size and pixels"},
    };
    for (const auto& c : cases) {
        PackWriter w;
        c.add(w);
        std::vector<std::uint8_t> out;
        std::string err;
        // The refusal comes when the bytes are asked for, not from add(). A use can be judged only
        // once all entries are in.
        EXPECT_FALSE(w.bytes(out, err)) << c.what;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
    }
}

// Random mutations with the checksums repaired reach the parsers; none may read out of bounds (the sanitizer
// build makes that a failure) or accept an entry that breaks its own rules. Time-boxed, fixed seed.
TEST(PackedAssets, RandomMutationsNeverCrashTheReader) {
    const auto good = packtest::sampleFile();
    // The fixed seed gives the same edits in the same order on each run; only how far the test
    // gets within its two seconds depends on the machine.
    std::mt19937 rng(1234);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int rounds = 0;
    while (rounds < 200000 && std::chrono::steady_clock::now() < until) {
        auto b = good;
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            switch (rng() % 4) {
                case 0: b[rng() % b.size()] = static_cast<std::uint8_t>(rng()); break;
                // Only ever shortens the data. The + 1 lets the new size be anything from 0 up to
                // the present one.
                case 1: b.resize(rng() % (b.size() + 1)); break;
                // Here the + 1 lets the new byte go in after the last one as well.
                case 2: b.insert(b.begin() + static_cast<std::ptrdiff_t>(rng() % (b.size() + 1)),
                                 static_cast<std::uint8_t>(rng())); break;
                default:
                    // Below 5 bytes the size - 4 in the next line would be zero or wrap round, and
                    // the remainder would be useless or undefined. With more than 8 bytes, at + 3
                    // is also sure to stay inside the data.
                    if (b.size() > 8) {
                        const std::size_t at = rng() % (b.size() - 4);
                        // One time in three the value is the largest 32-bit number, which would
                        // wrap round if a parser added to it as a count or an offset before
                        // checking it.
                        const std::uint32_t v = rng() % 3 == 0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(rng());
                        // Written low byte first.
                        for (int k = 0; k < 4; ++k) b[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (8 * k));
                    }
            }
            // Leaves the loop over the edits, since another one could take a remainder by a size
            // of 0.
            if (b.empty()) break;
        }
        // Three files in four get matching checksums and so reach the parsers. The rest keep the
        // old sums and try the checks in front of them.
        if (rng() % 4 != 0) packtest::repairChecksums(b);
        // The count is not looked at, because an edit may well leave a valid file. What matters is
        // that the call comes back.
        packtest::readEverything(b);
        ++rounds;
    }
    // Guards the time limit: on a machine so slow that only a few rounds ran, passing would say
    // little.
    EXPECT_GT(rounds, 1000);
}

TEST(PackedFile, ATemplateIsPlacedWithItsMeshAndMaterialAndUnloadingForgetsThem) {
    eng::engine().reset();
    std::string err;
    auto reader = PackReader::fromBytes(packtest::sampleFile(), "test.pack", err);
    ASSERT_TRUE(reader) << err;
    // The file takes over the reader, which must not be used here afterwards.
    eng::PackedFile file(std::move(reader));
    eng::ObjectTemplate t = file.loadTemplate("Env", err);
    ASSERT_TRUE(t) << err;
    eng::SceneObject* env = eng::engine().instantiate(t, eng::Vec3(5, 0, 0), eng::Quat(1, 0, 0, 0));
    ASSERT_NE(env, nullptr);
    eng::SceneObject* tri = env->find("Tri");
    ASSERT_NE(tri, nullptr);
    EXPECT_EQ(tri->getComponent<eng::MeshRenderer>()->sharedMaterial()->color(), eng::Color(0.2f, 0.4f, 0.6f, 1.f));
    auto mesh = eng::meshes::find("tri");
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->triangleCount(), 1);
    EXPECT_EQ(mesh->texture, "stripes");
    ASSERT_NE(eng::textures::find("stripes"), nullptr);
    EXPECT_EQ(eng::textures::find("stripes")->width, 2);
    // Loading the one template brought in all it depends on: the mesh, the material and the
    // texture, which makes four with the template itself.
    EXPECT_EQ(file.loadedAssets().size(), 4u);

    EXPECT_FALSE(file.loadTemplate("Missing", err));
    EXPECT_NE(err.find("test.pack"), std::string::npos);

    file.unload();
    // The name can still be looked up after unloading but leads to a mesh without triangles, and
    // likewise the material has lost its texture.
    EXPECT_EQ(eng::meshes::find("tri")->triangleCount(), 0);
    EXPECT_FALSE(eng::asset<eng::Material>("Paint")->mainTexture());
    eng::engine().reset();
}

// A pack is held to the same cap on what a load makes as a scene file: valid checksums do not make a template that
// copies a long string thousands of times any less of a blow-up.
TEST(PackedFile, ATemplateThatCopiesALongStringThousandsOfTimesIsRefusedNamingThePack) {
    std::string json = R"({"templates": [{"name": "T0", "components": [{"type": "Transform", "label": ")" +
                       std::string(50000, 'x') + R"("}]})";
    // Each level holds nine copies of the one before, and the fourth is named Env. That makes 9 *
    // 9 * 9 * 9 = 6561 copies of a 50000-character label, about 328 MB, from less than 60 KB of
    // JSON.
    for (int i = 1; i < 5; ++i) {
        json += R"(, {"name": ")" + (i == 4 ? std::string("Env") : "T" + std::to_string(i)) + R"(", "children": [)";
        for (int k = 0; k < 9; ++k)
            json += std::string(k ? ", " : "") + R"({"template": "T)" + std::to_string(i - 1) + R"("})";
        json += "]}";
    }
    json += "]}";
    PackWriter w;
    w.add(TemplateData{"Env", json, {}});
    std::vector<std::uint8_t> bytes;
    std::string err;
    // Writing and opening the pack both succeed, so the refusal has to come from loadTemplate(),
    // where the copies would be made.
    ASSERT_TRUE(w.bytes(bytes, err)) << err;
    auto reader = PackReader::fromBytes(std::move(bytes), "copies.pack", err);
    ASSERT_TRUE(reader) << err;
    eng::PackedFile file(std::move(reader));
    EXPECT_FALSE(file.loadTemplate("Env", err));
    // A search limited to position 0 that returns 0 means the message begins with the name of the
    // pack.
    EXPECT_EQ(err.rfind("copies.pack", 0), 0u) << err;
    EXPECT_NE(err.find("MB of definitions"), std::string::npos) << err;
}

// The checksum is what docs/packed_assets.md says: the FNV-1a step from 1469598103934665603, which every pack
// built so far carries.
TEST(PackedAssets, TheChecksumIsTheFnvStepFromTheDocumentedStart) {
    // With no bytes the pointer is not read, so null is allowed and the start value comes back
    // unchanged.
    EXPECT_EQ(checksum(nullptr, 0), 1469598103934665603ull);
    const std::uint8_t a[] = {'a'};
    // The byte is mixed in first and the product taken after; the other order would give a
    // different sum. The product wraps at 64 bits.
    EXPECT_EQ(checksum(a, 1), (1469598103934665603ull ^ 'a') * 1099511628211ull);
    // Reads the document itself, so changing the start value in only one of the two places fails.
    // If the file cannot be opened the text is empty, and that fails as well.
    std::ifstream doc(std::string(BUSGAME_SOURCE_DIR) + "/docs/packed_assets.md");
    std::stringstream text;
    text << doc.rdbuf();
    EXPECT_NE(text.str().find("1469598103934665603"), std::string::npos) << "the doc names the start value";
}

TEST(PackedFile, OpeningOnAWorkerFinishesAndReportsAMissingFile) {
    test::TempDir dir{"packasync"};
    PackWriter w;
    w.add(TemplateData{"E", R"({"templates": [{"name": "E"}]})", {}});
    std::string err;
    ASSERT_TRUE(w.writeFile(dir.file("e.pack"), err));
    for (const auto& [file, ok] : std::vector<std::pair<std::string, bool>>{{"e.pack", true}, {"none", false}}) {
        auto op = openAsync(dir.file(file));
        // Waits 2 ms at a time and at most 5000 times, about 10 seconds, so an operation that
        // never finishes fails the check below instead of hanging the run.
        for (int i = 0; i < 5000 && !op->isDone(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_TRUE(op->isDone());
        // A missing file still counts as done. What tells the two cases apart is whether take()
        // hands over a reader, and error() then gives the reason.
        auto r = op->take();
        EXPECT_EQ(static_cast<bool>(r), ok) << file;
        if (!ok) {
            EXPECT_NE(op->error().find(dir.file(file)), std::string::npos) << op->error();
        }
    }
}

}  // namespace
