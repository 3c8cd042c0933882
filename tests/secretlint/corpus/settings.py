"""Settings for the reporting service."""
import os

DEBUG = False
ALLOWED_HOSTS = ["reports.example.com"]

# third-party clients
sendgridClient = {"apiBase": "https://api.sendgrid.com", "authKey": "@@SG.{B22}.{B43}@@"}
LINEAR_CLIENT = dict(endpoint="https://api.linear.app/graphql", auth="@@lin_api_{A40}@@")
notionClient = NotionClient(auth="@@ntn_{d11}{A35}@@")
HF_CACHE = os.environ.get("HF_HOME", "/tmp/hf_cache")
use_hf_transfer = True
