-- wrk script: READS_PER_REPORT (default 9) table reads for every game report, with seeded random reports;
-- 0 sends reports only.
local threads = {}

function setup(thread)
  thread:set("seed", #threads + 1)
  table.insert(threads, thread)
end

local reads_per_report = tonumber(os.getenv("READS_PER_REPORT") or "9")

function init(args)
  math.randomseed(seed)
  sent = 0
end

function request()
  sent = sent + 1
  if sent % (reads_per_report + 1) ~= 0 then
    return wrk.format("GET", "/GetHighscore.php")
  end
  local body = string.format("score=%d&stage=%d&boltLevel=%d&sphereLevel=%d&laserLevel=%d",
    math.random(0, 5000000), math.random(1, 12), math.random(1, 5), math.random(1, 5), math.random(1, 5))
  return wrk.format("POST", "/SubmitPlayerData.php",
    { ["Content-Type"] = "application/x-www-form-urlencoded" }, body)
end

done = dofile(os.getenv("ASTRAL_WRK_DIR") .. "/summary.lua")
