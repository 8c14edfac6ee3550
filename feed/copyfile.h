// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// The copy of the last feed body that every successful transfer leaves.
#pragma once

// The copy's file, "/tmp/deverezu.vdr" unless set otherwise; exists so tests
// running in parallel each use their own path.
void SetCopyFileName(const char *FileName);
const char *CopyFileName(void);

// Puts Data (Length bytes) into the copy file; false when it couldn't be
// written, and the name then holds no cut-off copy. The copy is readable by
// this user only (0600). Never writes through a symlink or into a file that
// isn't this user's own earlier, private copy.
bool WriteCopyFile(const char *Data, unsigned int Length);
