// make_bundles SOURCE_DIR OUT_DIR [--platform NAME]...
//
// Packs each folder SOURCE_DIR/<name>/ into the bundle OUT_DIR/<platform>/<name> and writes the
// platform's manifest bundle OUT_DIR/<platform>/<platform> (asset "AssetBundleManifest"), for each
// platform given (default: StandaloneLinux64). A folder's bundle.json names its dependencies:
//     {"dependencies": ["common"]}
// and every other file under the folder is an asset, named by its path inside the folder. The
// same sources give the same bytes. An unknown dependency, a cycle, or a name that is not plain
// is an error (exit 1); files of an earlier run that this one does not write are removed.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/AssetBundle.h"

namespace fs = std::filesystem;

namespace {

// One bundle folder as the scan found it. The folder's name is the key in main's `sources` map,
// and the indirect dependencies are worked out later into `full`.
struct Source {
    std::vector<std::string> dependencies;  // direct
    std::vector<eng::BundleSourceFile> assets;
};

// Returns the exit code as well as printing, so main can stop from any check with `return
// fail(...)`.
int fail(const std::string& text) {
    std::cerr << "make_bundles: " << text << "\n";
    return 1;
}

std::vector<unsigned char> readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::vector<std::string> platforms;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A `--platform` that is the last argument has no value to take, so it falls to the next
        // branch and is reported as an unknown option.
        if (args[i] == "--platform" && i + 1 < args.size())
            platforms.push_back(args[++i]);
        else if (args[i].rfind("--", 0) == 0)
            return fail("unknown option " + args[i] + "\nusage: make_bundles SOURCE_DIR OUT_DIR [--platform NAME]...");
        else
            positional.push_back(args[i]);
    }
    if (positional.size() != 2) return fail("usage: make_bundles SOURCE_DIR OUT_DIR [--platform NAME]...");
    if (platforms.empty()) platforms.push_back("StandaloneLinux64");
    fs::path src = positional[0], out = positional[1];

    // Sorted by name, so the manifest lists bundles in the same order whatever order the directory
    // iterator yields them in.
    std::map<std::string, Source> sources;
    std::error_code ec;
    if (fs::is_directory(src, ec)) {
        for (const auto& d : fs::directory_iterator(src)) {
            if (!d.is_directory()) continue;
            std::string name = d.path().filename().string();
            if (!eng::isPlainBundleName(name)) return fail("bundle folder \"" + name + "\" is not a plain name");
            Source s;
            fs::path indexFile = d.path() / "bundle.json";
            if (!fs::is_regular_file(indexFile)) return fail(indexFile.string() + " is missing");
            auto bytes = readBytes(indexFile);
            // With exceptions turned off, malformed text gives a discarded value, which is not an
            // object either, so the check below catches both cases.
            auto j = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
            if (!j.is_object()) return fail(indexFile.string() + ": not a JSON object");
            for (auto& dep : j.value("dependencies", nlohmann::json::array())) {
                if (!dep.is_string() || !eng::isPlainBundleName(dep.get<std::string>()))
                    return fail(indexFile.string() + ": dependencies must be plain bundle names");
                s.dependencies.push_back(dep.get<std::string>());
            }
            for (const auto& f : fs::recursive_directory_iterator(d.path())) {
                if (!f.is_regular_file()) continue;
                std::string rel = f.path().lexically_relative(d.path()).generic_string();
                // Only the index at the top of the folder is skipped; a `bundle.json` in a
                // subfolder has a longer relative path and is packed as an asset.
                if (rel == "bundle.json") continue;
                if (!eng::isPlainBundleName(rel)) return fail("asset \"" + rel + "\" of " + name + " is not a plain name");
                s.assets.push_back({rel, readBytes(f.path())});
            }
            sources.emplace(name, std::move(s));
        }
    }
    // Platform names and the dependency graph are both checked before the first write, so an error
    // in either leaves OUT_DIR as it was.
    for (const auto& p : platforms) {
        if (!eng::isPlainBundleName(p) || p.find('/') != std::string::npos) return fail("bad platform name " + p);
        // The manifest is written to `dir / platform`, the same path that a bundle of that name
        // would use.
        if (sources.count(p)) return fail("a bundle may not be named like the platform " + p);
    }

    // Full dependency lists, dependencies first; a cycle is refused.
    std::map<std::string, std::vector<std::string>> full;
    // Depth-first walk from each bundle, with fresh state each time. If a needs b and c, and b
    // needs c, the walk from a finishes c, then b, and finds c done the second time: full[a] is
    // [c, b].
    for (const auto& [name, s] : sources) {
        std::vector<std::string> order;
        std::set<std::string> done;
        std::vector<std::string> path;
        std::string error;
        // A std::function rather than a plain lambda, because the body calls itself through the
        // captured name.
        std::function<bool(const std::string&)> visit = [&](const std::string& n) {
            // `path` holds just the chain of bundles still being visited, so meeting one again is
            // a cycle, while a dependency shared by two branches is not. With a and b needing each
            // other, the text ends "a -> b -> a".
            if (std::find(path.begin(), path.end(), n) != path.end()) {
                std::string cycle;
                for (auto& p : path) cycle += p + " -> ";
                error = "dependency cycle: " + cycle + n;
                return false;
            }
            if (done.count(n)) return true;
            auto it = sources.find(n);
            if (it == sources.end()) {
                // `path` is not empty here: the walk starts from a name that is in `sources`, so a
                // missing one was reached through its parent, the last entry.
                error = "bundle \"" + path.back() + "\" depends on \"" + n + "\", which has no folder";
                return false;
            }
            path.push_back(n);
            for (const auto& d : it->second.dependencies)
                if (!visit(d)) return false;
            path.pop_back();
            done.insert(n);
            // Added after its own dependencies, which puts them first; the starting bundle is left
            // out of its own list.
            if (n != name) order.push_back(n);
            return true;
        };
        if (!visit(name)) return fail(error);
        full[name] = order;
    }

    for (const auto& platform : platforms) {
        fs::path dir = out / platform;
        fs::create_directories(dir, ec);
        std::set<fs::path> written;
        eng::AssetBundleManifest manifest;
        for (auto& [name, s] : sources) {
            fs::path file = dir / name;
            std::string error;
            // The bundle file gets the direct dependencies, while its manifest entry below gets
            // the full list.
            if (!eng::writeBundle(file, s.dependencies, s.assets, error)) return fail(name + ": " + error);
            // The hash and size come from the file on disk, so the manifest describes what was
            // really written.
            auto sha = eng::sha256OfFile(file);
            if (!sha) return fail("cannot read back " + file.string());
            manifest.bundles.push_back({name, sha->substr(0, 32), fs::file_size(file), *sha, full[name]});
            written.insert(file);
        }
        std::string text = manifest.toJson();
        fs::path mfile = dir / platform;
        std::string error;
        if (!eng::writeBundle(mfile, {}, {{eng::AssetBundleManifest::kAssetName, {text.begin(), text.end()}}}, error))
            return fail("manifest: " + error);
        // Must come before the sweep below, which would otherwise delete the new manifest.
        written.insert(mfile);
        // Both sides of the comparison are paths built from `dir`, so they match without being
        // made absolute. Folders left empty stay, and a failed removal does not stop the run.
        for (const auto& f : fs::recursive_directory_iterator(dir))
            if (f.is_regular_file() && !written.count(f.path())) fs::remove(f.path(), ec);
        std::cout << "make_bundles: " << platform << ": " << sources.size() << " bundles\n";
    }
    return 0;
}
