// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/instrumentsession.h"
#include "core/terms/reading.h"

// The reading that a command's instrument session brought, as one value.
Reading readingOf(const TermsRead &read);
