#pragma once

#include "transfer/remote_listing.h"

/// Sets the limits of a remote folder's listing for one test and puts the previous ones back.
class ListingLimitsScope {
public:
    explicit ListingLimitsScope(ListingLimits limits) : previous_(SetListingLimits(limits)) {}
    ~ListingLimitsScope() { SetListingLimits(previous_); }
    ListingLimitsScope(const ListingLimitsScope&) = delete;
    ListingLimitsScope& operator=(const ListingLimitsScope&) = delete;

private:
    ListingLimits previous_;
};
