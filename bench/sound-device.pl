#!/usr/bin/perl
# The far end of bench/compare-oneko.sh's sound device: ALSA's file device
# writes the samples into a FIFO, and this takes them at a fixed rate, so that
# a player waits on it as on a real device.
#
# Usage: sound-device.pl FIFO MARK BYTES_PER_SECOND
# Creates MARK whenever samples come and MARK is missing (the bench removes it
# at each run's start, and so learns when the first sound began).
use strict;
use warnings;
use Fcntl;

my ($fifo, $mark, $rate) = @ARGV;
die "usage: sound-device.pl FIFO MARK BYTES_PER_SECOND\n" unless $rate;
# Read and write: the FIFO never reports an end when a player closes it.
sysopen(my $device, $fifo, O_RDWR) or die "sound-device.pl: $fifo: $!\n";
fcntl($device, 1031, 4096);  # F_SETPIPE_SZ: one page holds about a third of a second
while (1) {
  my $n = sysread($device, my $samples, 512);
  next unless $n;
  if (!-e $mark) {
    open(my $m, '>', $mark);
  }
  select(undef, undef, undef, $n / $rate);
}
