// The application manifest embedded in the Windows executable, read back
// from the PE file the way the system finds it: the RT_MANIFEST resource 1.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace qor::testing {
namespace {

std::string embedded_manifest(const std::filesystem::path& program) {
  HMODULE image = ::LoadLibraryExW(program.c_str(), nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (image == nullptr) return "(not loaded)";
  std::string manifest = "(no manifest)";
  if (HRSRC found = ::FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
    if (HGLOBAL loaded = ::LoadResource(image, found)) {
      manifest.assign(static_cast<const char*>(::LockResource(loaded)),
                      ::SizeofResource(image, found));
    }
  }
  ::FreeLibrary(image);
  return manifest;
}

TEST(ApplicationManifest, DeclaresTheProgramLongPathAware) {
  const std::string manifest =
      embedded_manifest(std::filesystem::path(QOR_COMPANION_BINARY).make_preferred());
  EXPECT_NE(manifest.find("<longPathAware "
                          "xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
                          "true</longPathAware>"),
            std::string::npos)
      << manifest;
}

}  // namespace
}  // namespace qor::testing
