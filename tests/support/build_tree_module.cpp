// Test and benchmark programs live in sub-folders of the build tree; this
// tells the highlighter where the module built with them is.
extern "C" const char* quirel_build_tree_module_dir() {
  return QUIREL_BUILD_TREE_DIR;
}
