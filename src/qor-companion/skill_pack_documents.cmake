# The references of the embedded skill pack, in the order of
# EMBEDDED_REFERENCES. Read by the build and by the embedding script.
set(SKILL_PACK_REFERENCES
  linux-hyprland.md
  windows-real.md
  macos.md
  companion-ssh.md
  android.md
)
