#pragma once
// Registers the content-bundle components (namespace Quenbrix) under their names.
void registerBundleTypes();
