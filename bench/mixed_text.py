"""The large request's text: deterministic mixed text of the kind tools and
files hand back (logs, shell transcripts, JSON, YAML, .env files, HTTP
headers, private keys, prose in several scripts) with fake secrets in it. It
follows the generator of sanitize_corpus.cc, with the same random numbers,
and adds the prose."""


class Random:
    """SplitMix64, as in sanitize_corpus.cc, so the text is the same everywhere."""

    ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
    MASK = (1 << 64) - 1

    def __init__(self, seed=42):
        self.state = seed

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & self.MASK
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & self.MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & self.MASK
        return z ^ (z >> 31)

    def below(self, n):
        return self.next() % n

    def chance(self, percent):
        return self.below(100) < percent

    def pick(self, items):
        return items[self.below(len(items))]

    def token(self, length):
        return "".join(self.ALPHABET[self.below(62)] for _ in range(length))


LOG_MESSAGES = [
    "request completed in 12ms status=200 path=/api/v1/items",
    "connection from 10.0.3.17 accepted; worker pool at 7/32",
    "cache miss for key user:1842:profile, fetching from primary",
    "retrying upstream call (attempt 2 of 5) after timeout",
    "scheduled job nightly-report finished with 0 errors",
    "GC pause 4.1ms heap=512MiB live=301MiB",
]
WORDS = ["deploy", "service", "database", "replica", "config"]
SENTENCES = [
    "The deployment finished after the operator restarted the replica set on the second host.",
    "Die Wartung des Datenbankservers dauert voraussichtlich bis Mitternacht; bitte nichts ändern.",
    "Le service de réplication a redémarré après une coupure réseau à l’aube.",
    "El clúster de producción respondió con latencia elevada durante la migración.",
    "Резервное копирование завершено, но журнал содержит предупреждения о свободном месте.",
    "Ο διακομιστής επανεκκινήθηκε μετά την ενημέρωση του πυρήνα.",
    "运维人员正在检查服务器日志，发现磁盘使用率持续升高。",
    "夜間バッチは正常に終了しましたが、一部のジョブが再試行されました。",
    "데이터베이스 복제 지연이 오 분을 넘었습니다.",
    "تمت إعادة تشغيل الخدمة بعد تحديث الإعدادات على الخادم الرئيسي.",
    "सर्वर पर डिस्क की जगह कम हो रही है, कृपया पुराने लॉग हटाएँ।",
    "השרת הופעל מחדש לאחר עדכון התצורה.",
    "ระบบสำรองข้อมูลทำงานเสร็จสมบูรณ์แล้ว",
    "Deploy done ✅ 🚀 — next window is Friday, 06:00–08:00 UTC.",
]


def vendor_key(random):
    kind = random.below(5)
    if kind == 0:
        return "ghp_" + random.token(36)
    if kind == 1:
        return "sk-proj-" + random.token(40)
    if kind == 2:
        return "AKIA" + random.token(16)
    if kind == 3:
        return "xoxb-" + random.token(24)
    return "AIza" + random.token(35)


def log_lines(random, out):
    for _ in range(8):
        line = (f"2026-12-15T13:{10 + random.below(50)}:{10 + random.below(50)}.123Z INFO  "
                f"[{random.pick(WORDS)}] {random.pick(LOG_MESSAGES)}")
        if random.chance(4):
            line += " token=" + random.token(24)
        if random.chance(2):
            line += " using key " + vendor_key(random)
        out.append(line + "\n")


def shell_transcript(random, out):
    out.append(f"$ kubectl get pods -n {random.pick(WORDS)}\n"
               "NAME                         READY   STATUS    RESTARTS   AGE\n"
               "api-7c9f8d6b5-x2kqp          1/1     Running   0          3d4h\n"
               "worker-5d8f7c9b4-m7zrt       1/1     Running   2          3d4h\n")
    if random.chance(30):
        out.append(f"$ export DB_PASSWORD={random.token(16)}\n")
    if random.chance(20):
        out.append(f"$ curl -s -H 'Authorization: Bearer {random.token(40)}' "
                   f"https://api.example.com/v2/items?limit=50&access_token={random.token(20)}\n")
    if random.chance(10):
        out.append(f"$ git clone https://deploy:{random.token(20)}@git.example.com/app.git\n")
    out.append("$ df -h /\nFilesystem      Size  Used Avail Use% Mounted on\n"
               "/dev/sda1        98G   41G   53G  44% /\n")


def json_document(random, out):
    out.append(f'{{\n  "id": {random.below(100000)},\n'
               f'  "name": "{random.pick(WORDS)}-{random.token(6)}",\n'
               '  "enabled": true,\n  "tags": ["prod", "eu-west-1"],\n'
               '  "owner": {"user": "ops", "email": "ops@example.com"},\n')
    if random.chance(30):
        out.append(f'  "password": "{random.token(14)}",\n')
    if random.chance(20):
        out.append(f'  "api_key": "{random.token(32)}",\n')
    out.append(f'  "description": "Handles \\"batch\\" jobs for the {random.pick(WORDS)} tier"\n}}\n')


def yaml_document(random, out):
    out.append(f"service:\n  name: {random.pick(WORDS)}\n  replicas: 3\n"
               "  image: registry.example.com/app:1.4.2\n  env:\n"
               "    - name: LOG_LEVEL\n      value: info\n")
    if random.chance(25):
        out.append(f"  password: {random.token(12)}\n")
    if random.chance(15):
        out.append(f"  client_secret: |\n    {random.token(40)}\n    {random.token(40)}\n")
    out.append("  description: >\n    Folded text that spans\n    a couple of lines.\n")


def env_file(random, out):
    out.append("NODE_ENV=production\nPORT=8080\nDATABASE_HOST=db.internal\nDATABASE_USER=app\n")
    if random.chance(50):
        out.append(f"DATABASE_PASSWORD={random.token(20)}\n")
    if random.chance(30):
        out.append(f"PAYMENTS_API_KEY={vendor_key(random)}\n")
    out.append("FEATURE_FLAGS=search,export\n")


def http_headers(random, out):
    out.append("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 512\r\n")
    if random.chance(30):
        out.append(f"Set-Cookie: session={random.token(32)}; Path=/; HttpOnly\r\n")
    if random.chance(20):
        out.append(f"Authorization: Basic {random.token(24)}\r\n")
    out.append(f"Cache-Control: no-store\r\nX-Request-Id: {random.token(16)}\r\n\r\n")


def private_key(random, out):
    out.append("-----BEGIN RSA PRIVATE KEY-----\n")
    out.extend(random.token(64) + "\n" for _ in range(4))
    out.append("-----END RSA PRIVATE KEY-----\n")


def prose(random, out):
    """A paragraph or two, now and then with a pasted zero-width space or a
    credential mentioned in passing."""
    sentences = [random.pick(SENTENCES) for _ in range(3 + random.below(4))]
    if random.chance(10):
        sentences.append("Temporary password: " + random.token(12))
    if random.chance(5):
        sentences.append("Ask\u200bthe on-call engineer before\u00a0restarting.")
    out.append(" ".join(sentences) + "\n\n")


SECTIONS = [log_lines, shell_transcript, json_document, yaml_document, env_file,
            http_headers, prose, prose]


def mixed_text(size_bytes):
    """Exactly `size_bytes` of UTF-8 (cut at a character boundary, so up to
    three bytes fewer)."""
    random = Random()
    parts = []
    have = 0
    while have < size_bytes:
        section = []
        make = random.pick(SECTIONS)
        if make is prose and random.chance(10):
            private_key(random, section)
        else:
            make(random, section)
        text = "".join(section)
        parts.append(text)
        have += len(text.encode())
    data = "".join(parts).encode()[:size_bytes]
    return data.decode("utf-8", errors="ignore")
