// Preloaded with `node --require` into the npm launcher: makes the process
// report the platform and architecture given in FAKE_PLATFORM (such as
// "win32 x64"), so that the launcher's choice can be checked on any machine
// without a seam in the launcher itself.
'use strict';

const [platform, arch] = process.env.FAKE_PLATFORM.split(' ');
Object.defineProperty(process, 'platform', { value: platform });
Object.defineProperty(process, 'arch', { value: arch });
