// Copyright (C) 2026 the Deverezu developers. GPL-2.0-or-later; see the file COPYING.
// What one download of a feed may take; the tests and the benchmark build
// their documents to these bounds.
#pragma once

const unsigned int MaxBodyLength = 1048576;  // bytes of the body: 1 MiB
const long MaxTransferSeconds = 30;
const long MaxRedirects = 5;                 // each to http or https only
