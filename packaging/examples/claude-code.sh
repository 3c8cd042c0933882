# Claude Code: register the installed binary for the current user.
claude mcp add qor-companion --scope user \
  -e QOR_MEMORY=1 -e QOR_COMPANION_SKILL=qor-debugging \
  -- qor-companion

# The same through npm, without installing anything first.
claude mcp add qor-companion --scope user -- npx -y qor-companion
