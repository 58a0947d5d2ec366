-- wrk script: game reports only, seeded random, to see the write-ahead log and memory under writes.
local threads = {}

function setup(thread)
  thread:set("seed", #threads + 1)
  table.insert(threads, thread)
end

function init(args)
  math.randomseed(seed)
end

function request()
  local body = string.format("score=%d&stage=%d&boltLevel=%d&sphereLevel=%d&laserLevel=%d",
    math.random(0, 5000000), math.random(1, 12), math.random(1, 5), math.random(1, 5), math.random(1, 5))
  return wrk.format("POST", "/SubmitPlayerData.php",
    { ["Content-Type"] = "application/x-www-form-urlencoded" }, body)
end

done = dofile(os.getenv("ASTRAL_WRK_DIR") .. "/summary.lua")
