# The Debian package, made by CPack from the install rules of packaging/CMakeLists.txt:
#   cpack -G DEB      (in a Release build configured with CMAKE_INSTALL_PREFIX=/usr)
# package.sh at the root makes it with the hardening flags and checks it with lintian.
# Included by the root CMakeLists.txt after the install rules.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME snipcard)
set(CPACK_PACKAGE_VENDOR "The Snipcard developers")
set(CPACK_PACKAGE_CONTACT "The Snipcard developers <snipcard@example.org>")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keeper of text snippets that puts the picked one on the clipboard")
# CPack puts the summary first and indents the lines as the control file needs.
set(CPACK_PACKAGE_DESCRIPTION
    "Snipcard keeps a short list of text snippets used again and again, such as
addresses, signatures and standard replies, and puts the one picked from its
list on the clipboard, ready to be pasted into any other program.

Each snippet has a title of up to 80 characters and a body of up to 1020
characters; up to 50 are kept, in a plain text file in the user's data folder
that is written after every change. The window offers a big display with title
and text fields and a slim borderless strip, can stay above all other windows
and remembers its place between runs. It runs on X11 and on Wayland.

Ctrl+Alt+Insert summons it from any program: type part of a title, press
Enter, and the snippet is pasted where the user was typing. It can keep
running in the tray and start at login, and its command line (--pick, --list,
--print, --copy) serves scripts and launchers.")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/snipcard/snipcard")

# snipcard_1.2.0.0_amd64.deb: name, version and the build machine's architecture.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends comes from the libraries the program links, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Without DISPLAY the program runs natively on Wayland, through a plugin Qt loads at run
# time: no library links it, so dpkg-shlibdeps cannot see it. Under X11 it is not needed.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)
# The program's symbols go into snipcard-dbgsym, which debuggers find by the program's build
# id; the program itself is stripped of them by cpack.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
# Directories as Debian wants them whatever the umask of the one who builds.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
