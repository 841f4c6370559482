// The update's transfers over the FTP client: the launcher's and yemra's
// fetches are the same two calls.
#pragma once

#include "common/masterfiles/incremental_update.h"
#include "platform/ftp/ftp_client.h"

namespace masterfiles {

class FtpMasterTransfer : public MasterTransfer {
 public:
  // `progress` runs between blocks of every fetch (a window thread pumps its
  // messages there); it may be empty.
  explicit FtpMasterTransfer(platform::FtpClient& client, platform::FtpProgress progress = {})
      : client_(client), progress_(std::move(progress)) {}

  bool FetchText(const std::string& remote, const std::filesystem::path& local) override {
    last_ = client_.GetToFile(remote, local, platform::FtpMode::kText, progress_);
    return last_.ok();
  }
  bool FetchBinary(const std::string& remote, const std::filesystem::path& local) override {
    last_ = client_.GetToFile(remote, local, platform::FtpMode::kBinary, progress_);
    return last_.ok();
  }
  // The outcome of the last fetch, for a log line.
  const platform::FtpResult& LastResult() const { return last_; }

 private:
  platform::FtpClient& client_;
  platform::FtpProgress progress_;
  platform::FtpResult last_;
};

}  // namespace masterfiles
