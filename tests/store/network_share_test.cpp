// Shares mounted through FUSE are known by their type in the mount table:
// the mount point nearest above a folder decides, so a local FUSE folder
// inside a share, or a share inside a local one, is each taken as it is.

#include <gtest/gtest.h>

#include <string>

#include "store/indexed_file.h"

namespace burs::store {
namespace {

// A mount table as /proc/self/mountinfo gives it (a space in a mount point
// is "\040").
constexpr const char* kMountTable =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "40 22 0:50 / /home/ofis/uzak rw,nosuid,nodev,relatime shared:30 - fuse.sshfs ofis@sunucu:/srv rw,user_id=1000\n"
    "41 22 0:51 / /run/user/1000/gvfs rw,nosuid,nodev,relatime shared:31 - fuse.gvfsd-fuse gvfsd-fuse rw\n"
    "42 22 0:52 / /mnt/bulut rw,relatime - fuse.rclone drive: rw,user_id=1000,group_id=1000\n"
    "43 22 0:53 / /mnt/dav rw,relatime - fuse.davfs https://dav.example/burs rw\n"
    "44 22 0:54 / /mnt/s3 rw,relatime - fuse.s3fs s3fs rw\n"
    "45 22 0:55 /srv/ofis /home/ofis/bag rw,relatime - fuse.bindfs /srv/ofis rw\n"
    "46 40 0:56 / /home/ofis/uzak/yerel rw,relatime - fuse.bindfs /data rw\n"
    "47 45 0:57 / /home/ofis/bag/uzak rw,relatime - fuse.sshfs arsiv:/ rw\n"
    "48 22 0:58 / /mnt/Ortak\\040Klas\xC3\xB6r rw,relatime shared:40 master:2 - fuse.sshfs ortak:/ rw\n"
    "49 22 0:59 / /mnt/ust rw,relatime - fuse.sshfs eski:/ rw\n"
    "50 22 0:60 / /mnt/ust rw,relatime - fuse.bindfs /yerel rw\n"
    "51 22 0:61 / /mnt/birlesik rw,relatime - fuse.mergerfs a:b rw\n"
    "52 22 0:62 / /mnt/dav2 rw,relatime - davfs https://dav.example/eski rw\n";

TEST(NetworkShareTest, AFuseShareIsKnownByTheTypeOfTheMountNearestAboveTheFolder) {
  struct Case {
    const char* path;
    const char* shown;  // nullptr: a folder of this computer
  };
  const Case cases[] = {
      {"/home/ofis/uzak", "SSHFS"},
      {"/home/ofis/uzak/2027", "SSHFS"},
      {"/home/ofis/uzakta", nullptr},  // a name that only begins like the mount point
      {"/run/user/1000/gvfs/smb-share:server=daire,share=burs", "GVFS"},
      {"/mnt/bulut/burs", "rclone"},
      {"/mnt/dav", "WebDAV"},
      {"/mnt/dav2/burs", "WebDAV"},
      {"/mnt/s3/burs/2027", "S3"},
      {"/home/ofis/bag", nullptr},                 // bindfs stays writable
      {"/home/ofis/uzak/yerel/burs", nullptr},     // a local mount inside a share
      {"/home/ofis/bag/uzak/burs", "SSHFS"},       // a share inside a local mount
      {"/mnt/Ortak Klas\xC3\xB6r/burs", "SSHFS"},  // "\040" in the table
      {"/mnt/Ortak", nullptr},
      {"/mnt/ust/burs", nullptr},  // the later of two mounts at one point
      {"/mnt/birlesik", nullptr},  // an unknown FUSE type is taken as local
      {"/home/ofis", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const char* found = fuse_network_share(kMountTable, c.path);
    if (c.shown == nullptr) {
      EXPECT_EQ(found, nullptr) << found;
    } else {
      ASSERT_NE(found, nullptr);
      EXPECT_STREQ(found, c.shown);
    }
  }
}

TEST(NetworkShareTest, AMountTableThatCannotBeReadMakesNoShare) {
  EXPECT_EQ(fuse_network_share("", "/home/ofis"), nullptr);
  EXPECT_EQ(fuse_network_share("kırık satır\n40 22 0:50 / /a\n", "/a/b"), nullptr);
}

}  // namespace
}  // namespace burs::store
