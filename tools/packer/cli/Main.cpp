// lumara-pack: builds a content folder into bundles, asset file maps,
// version data and the split-package configuration, below a bundle root.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <fstream>
#include <optional>
#include <string>

#include "ContentPacker.h"

// Turns the command line into one packing run: the manifest is read first, the configuration is
// made from it, and both go to the packer with the source and output folders. Failures thrown
// along the way end in one handler, so a script can rely on the exit code.
int main(int argc, char** argv) {
    CLI::App app{"lumara-pack: builds a content folder into what the catalogue reads"};
    std::string source;
    std::string out;
    std::string manifestFile;
    std::string configFile;
    bool quiet = false;
    app.add_option("source", source, "content folder (asset paths are relative to it)")->required();
    app.add_option("out", out, "bundle root to write into (packaged \"updata\" folder or download folder)")
        ->required();
    app.add_option("--manifest", manifestFile, "pack manifest (default: <source>/pack.json when present)");
    app.add_option("--config", configFile, "the application's configuration record (JSON of its fields)");
    app.add_flag("--quiet", quiet, "print nothing on success");
    // The macro returns from main by itself on bad arguments and also on --help, so nothing below
    // runs then.
    CLI11_PARSE(app, argc, argv);

    try {
        using FrameWork::Tools::ContentPacker;
        using FrameWork::Tools::PackManifest;
        PackManifest manifest;
        // Empty means --manifest was not given. Only this branch may fall back to defaults; a
        // manifest named explicitly must open, or the run stops.
        if (manifestFile.empty()) {
            manifest = PackManifest::Load(source);
        } else {
            std::ifstream in(manifestFile, std::ios::binary);
            if (!in) throw std::runtime_error("Failed to read '" + manifestFile + "': it cannot be opened.");
            manifest = PackManifest::FromJson(nlohmann::json::parse(in));
        }
        auto config = ContentPacker::MakeConfig(
            manifest, configFile.empty() ? std::nullopt : std::optional<std::string>(configFile));
        auto result = ContentPacker::Pack(source, out, manifest, config);
        if (!quiet)
            std::printf("lumara-pack: %zu bundles in %zu packages, %zu files written to %s\n",
                        result.bundles.size(), manifest.packages.size(), result.files.size(), out.c_str());
        return 0;
    } catch (const std::exception& e) {
        // Goes to stderr even with --quiet, which silences just the success summary.
        std::fprintf(stderr, "lumara-pack: %s\n", e.what());
        return 1;
    }
}
